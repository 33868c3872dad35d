// The browser item: no page is rendered; what the module gave it is kept for the host's
// control calls, and loading finishes at the next idle event (Impl/PaletteControl.cpp).
#include "DG/Browser.hpp"

#include "Dg/DialogData.hpp"
#include "HostState.hpp"

namespace DG {

namespace {

BrowserData& BrowserOf(DialogData& data, short index)
{
    static BrowserData nowhere;  // an index the resource has not: what it is given goes nowhere
    ItemData* item = data.FindItem(index);
    if (item == nullptr) {
        nowhere = BrowserData();
        return nowhere;
    }
    return item->browser;
}

}  // namespace

BrowserBase::BrowserBase(const Panel& panel, short index) : Item(panel, index) {}

void BrowserBase::LoadHTML(const GS::UniString& html)
{
    BrowserData& browser = BrowserOf(Data(), GetId());
    browser.html = html;
    ++browser.loads;
    browser.loadPending = true;
}

void BrowserBase::ReloadIgnoreCache()
{
    BrowserData& browser = BrowserOf(Data(), GetId());
    ++browser.reloads;
    browser.loadPending = true;
    const auto& sink = HostImpl::State().pageReloadSink;
    if (sink) sink();
}

void BrowserBase::ExecuteJS(const GS::UniString& script)
{
    BrowserOf(Data(), GetId()).scripts.push_back(script);
    const auto& sink = HostImpl::State().pageScriptSink;
    if (sink) sink(script.ToUtf8());
}

bool BrowserBase::RegisterAsynchJSObject(const GS::Ref<JS::Object>& object)
{
    if (object.IsNull() || object->GetName().IsEmpty()) return false;
    std::vector<GS::Ref<JS::Object>>& objects = BrowserOf(Data(), GetId()).objects;
    // A second object of the same name takes the first one's place in the page.
    for (GS::Ref<JS::Object>& registered : objects) {
        if (registered->GetName() == object->GetName()) {
            registered = object;
            return true;
        }
    }
    objects.push_back(object);
    return true;
}

}  // namespace DG
