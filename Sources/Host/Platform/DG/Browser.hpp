#pragma once
// A browser item of a dialog: shows an HTML page, runs scripts in it and offers the page
// JavaScript objects whose functions call back into the module.
#include <functional>
#include <vector>

#include "DG/Dialogs.hpp"
#include "GS/Ref.hpp"
#include "GS/UniString.hpp"
#include "JS/Values.hpp"

namespace DG {

class Browser;

struct BrowserLoadingStateChangeArg {
    bool isLoading = false;  // false: the page has finished loading
};

// Handlers added with += are called in the order they were added.
template <class Source, class Arg>
class EventNotifier {
public:
    using Handler = std::function<void(const Source&, const Arg&)>;
    EventNotifier& operator+=(Handler handler)
    {
        handlers_.push_back(std::move(handler));
        return *this;
    }
    void Notify(const Source& source, const Arg& arg) const
    {
        for (const Handler& handler : std::vector<Handler>(handlers_)) handler(source, arg);
    }

private:
    std::vector<Handler> handlers_;
};

class BrowserBase : public Item {
public:
    BrowserBase(const Panel& panel, short index);

    void LoadHTML(const GS::UniString& html);
    void ReloadIgnoreCache();
    // The page runs the script when it gets to it; nothing comes back.
    void ExecuteJS(const GS::UniString& script);
    // Each function of the object returns a promise in the page, resolved with the function's
    // result. False when the object has no name.
    bool RegisterAsynchJSObject(const GS::Ref<JS::Object>& object);

    EventNotifier<Browser, BrowserLoadingStateChangeArg> onLoadingStateChange;
};

class Browser : public BrowserBase {
public:
    Browser(const Panel& panel, short index) : BrowserBase(panel, index) {}
};

}  // namespace DG
