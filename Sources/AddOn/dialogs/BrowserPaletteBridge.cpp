// The property palette's "ACAPI" object: its 22 functions, the guard that runs model reads
// inside a host command, and the functions that need the palette itself.
#include <functional>

#include "API/ErrorCodes.hpp"
#include "API/Undo.hpp"
#include "CommonFunction.hpp"
#include "SyncSettings.hpp"
#include "Win/Shell.hpp"
#include "dialogs/BrowserPalette.hpp"
#include "palette/BridgeFunctions.hpp"
#include "palette/ClassificationReplies.hpp"
#include "palette/DescriptionParsing.hpp"
#include "palette/PaletteSelection.hpp"
#include "palette/PropertyReplies.hpp"
#include "palette/ResetProperty.hpp"
#include "palette/SpecRuleCheckReplies.hpp"

namespace {

using Body = std::function<GS::Ref<JS::Base>(GS::Ref<JS::Base>)>;

GS::Ref<JS::Base> Bool(bool value) { return GS::NewRef<JS::Value>(value); }


// Runs one page function inside a host command and always gives the page a reply object or value.
// A null result is treated like a failed command.
GS::Ref<JS::Base> GuardedJsCall(BrowserPalette& palette, const GS::UniString& name, const Body& body,
                                GS::Ref<JS::Base> argument)
{
    // These two calls fill the page's property views, so when they are turned away a refresh is
    // left pending and PanelIdle fetches the contents later. Other functions just get the busy
    // reply.
    const bool listOrValue = name == "GetPropertiesList" || name == "GetPropertyValue";
    if (!BrowserPalette::IsUsable(palette)) {
        if (listOrValue) palette.refreshPending = true;
        return GS::NewRef<JS::Value>(MakeBusyReply(true));
    }
    // Held until the reply is returned, so a second guarded call arriving during the body finds
    // the palette unusable.
    const PaletteBusy busy(palette);
    GS::Ref<JS::Base> result;
    // The body's result comes back through the captured variable, as the command itself returns
    // only an error code.
    const GSErrCode err = ACAPI_CallCommand(name, [&]() -> GSErrCode {
        result = body(argument);
        return NoError;
    });
    // The host refused the command for now, which is answered like a busy palette. The other
    // failures below get the reply made with false.
    if (err == APIERR_NOTSUBJECT) {
        if (listOrValue) palette.refreshPending = true;
        return GS::NewRef<JS::Value>(MakeBusyReply(true));
    }
    if (err != NoError || result.IsNull()) return GS::NewRef<JS::Value>(MakeBusyReply(false));
    return result;
}

GS::Ref<JS::Function> WrapGuardedJsFunction(BrowserPalette& palette, const GS::UniString& name, Body body)
{
    // Name and body are copied into the function, which outlives this call. The palette is held by
    // reference and must outlive the function.
    return GS::NewRef<JS::Function>(name, [&palette, name, body](GS::Ref<JS::Base> argument) {
        return GuardedJsCall(palette, name, body, argument);
    });
}

// Only absolute web addresses are handed to the shell.
bool OpenUrl(const GS::UniString& url)
{
    if (url.IsEmpty()) return false;
    const GS::UniString lower = url.ToLowerCase();
    const bool web = (lower.BeginsWith("http://") && lower.GetLength() > 7) ||
                     (lower.BeginsWith("https://") && lower.GetLength() > 8);
    if (!web) return false;
    const GS::UniString verb = "open";
    const HINSTANCE result = ShellExecuteW(nullptr, verb.ToUStr(), url.ToUStr(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success with a value above 32; smaller values are error codes.
    return reinterpret_cast<std::intptr_t>(result) > 32;
}

GS::Ref<JS::Base> OpenWebsite(GS::Ref<JS::Base> argument)
{
    try {
        // An argument that is not a plain value casts to null and is answered with false.
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        return Bool(value != nullptr && OpenUrl(value->GetString()));
    } catch (...) {
        return Bool(false);
    }
}

GS::Ref<JS::Base> SelectionInfo(const BrowserPalette& palette)
{
    const GS::Ref<JS::Object> reply = GS::NewRef<JS::Object>();
    Int32 count = 0;
    // Each part of the reply has its own guard, so a failed selection read still leaves the switch
    // state correct, and the other way round. The failed part falls back to 0 or false.
    try {
        count = static_cast<Int32>(LimitSelectionGuids(GetSelectedGuids(false, false), palette.elementLimit).GetSize());
    } catch (...) {
        count = 0;
    }
    reply->AddItem("count", GS::NewRef<JS::Value>(count));
    // The page's auto-refresh switch shows what the palette does, a fresh settings file included.
    bool catchChanges = false;
    try {
        SyncSettings settings;
        settings.Load(false);
        catchChanges = settings.GetCatchSelectionChanges();
    } catch (...) {
        catchChanges = false;
    }
    reply->AddItem("catchSelectionChanges", GS::NewRef<JS::Value>(catchChanges));
    return reply;
}

// Turns the page's argument into the request text for SetPaletteCollapsed. A wrong argument type,
// a rejected request and an exception all reach the page as false.
GS::Ref<JS::Base> Collapse(BrowserPalette& palette, GS::Ref<JS::Base> argument)
{
    try {
        const GS::Ref<JS::Value> value = GS::DynamicCast<JS::Value>(argument);
        return Bool(value != nullptr && BrowserPalette::SetPaletteCollapsed(palette, value->GetString()));
    } catch (...) {
        return Bool(false);
    }
}

// "SetLimit" + n: the palette reads at most n selected elements from then on.
void RegisterSetLimitFunction(JS::Object& acapi, BrowserPalette& palette, UInt32 limit)
{
    // The limit is part of the function's name, so a limit of 50 registers "SetLimit50", and the
    // page passes no argument.
    const GS::UniString name = GS::UniString::Printf("SetLimit%u", limit);
    acapi.AddItem(name, GS::NewRef<JS::Function>(name, [&palette, limit](GS::Ref<JS::Base>) {
                      palette.elementLimit = limit;  // the page asks for a refresh itself
                      return Bool(true);
                  }));
}

// Called once for each state; the function keeps its own copy of the flag, so the page calls it by
// name without an argument.
void RegisterCatchSelectionChangesFunction(JS::Object& acapi, bool catchChanges)
{
    const GS::UniString name = catchChanges ? "EnableCatchSelectionChanges" : "DisableCatchSelectionChanges";
    acapi.AddItem(name, GS::NewRef<JS::Function>(name, [catchChanges](GS::Ref<JS::Base>) {
                      return SetCatchSelectionChanges(catchChanges);
                  }));
}

}  // namespace

// Builds the object the page sees as ACAPI. The functions read elementLimit through the palette
// when they are called, so a new limit holds from the next call without registering again.
bool BrowserPalette::RegisterACAPIJavaScriptObject(BrowserPalette& palette)
{
    const GS::Ref<JS::Object> acapi = GS::NewRef<JS::Object>("ACAPI");
    BrowserPalette* const self = &palette;
    // Registers the body as it is: no usability test, no busy flag and no host command around it.
    const auto add = [&](const GS::UniString& name, Body body) {
        acapi->AddItem(name, GS::NewRef<JS::Function>(name, std::move(body)));
    };
    // Registers the body behind GuardedJsCall, so it may get a busy reply instead of running. The
    // name serves both as the page's function name and as the host command's name.
    const auto addGuarded = [&](const GS::UniString& name, Body body) {
        acapi->AddItem(name, WrapGuardedJsFunction(palette, name, std::move(body)));
    };
    add("GetFilterPresets", [](GS::Ref<JS::Base>) { return GetFilterPresets(); });
    addGuarded("GetPropertiesList", [self](GS::Ref<JS::Base>) { return GetPropertiesList(self->elementLimit); });
    addGuarded("GetPropertyValue",
               [self](GS::Ref<JS::Base> argument) { return GetPropertyValue(argument, self->elementLimit); });
    // Takes the palette itself and not just the limit, and is registered without the guard.
    add("ResetPropertyToDefault", [self](GS::Ref<JS::Base> argument) { return ResetPropertyToDefault(*self, argument); });
    add("HighlightElements", [](GS::Ref<JS::Base> argument) { return HighlightElements(argument); });
    add("GetSelectionInfo", [self](GS::Ref<JS::Base>) { return SelectionInfo(*self); });
    // The smallest limit equals the palette's initial elementLimit of 10.
    for (const UInt32 limit : {10u, 50u, 100u, 200u, 1000u}) RegisterSetLimitFunction(*acapi, palette, limit);
    RegisterCatchSelectionChangesFunction(*acapi, true);
    RegisterCatchSelectionChangesFunction(*acapi, false);
    // Only marks the refresh and returns at once; true means that it was requested, not that the
    // page is already up to date.
    add("RefreshSelectionInfoUI", [self](GS::Ref<JS::Base>) {
        self->refreshPending = true;
        return Bool(true);
    });
    add("OpenWebsite", [](GS::Ref<JS::Base> argument) { return OpenWebsite(argument); });
    add("ParsePropertyDescription", [](GS::Ref<JS::Base> argument) { return ParsePropertyDescription(argument); });
    add("ParsePropertyForElement", [](GS::Ref<JS::Base> argument) { return ParsePropertyForElement(argument); });
    add("GetClassification", [self](GS::Ref<JS::Base>) { return GetClassification(self->elementLimit); });
    add("SetClassification",
        [self](GS::Ref<JS::Base> argument) { return SetClassification(argument, self->elementLimit); });
    add("SetPaletteCollapsed", [self](GS::Ref<JS::Base> argument) { return Collapse(*self, argument); });
    addGuarded("GetSpecRuleProperties", [](GS::Ref<JS::Base>) { return GetSpecRuleProperties(); });
    addGuarded("CheckSpecRuleByPropertyGuid", [self](GS::Ref<JS::Base> argument) {
        return CheckSpecRuleByPropertyGuid(argument, self->elementLimit);
    });
    // The result ends up in jsObjectRegistered; when it is false, a finished page load does not
    // ask for a refresh.
    return palette.browser.RegisterAsynchJSObject(acapi);
}
