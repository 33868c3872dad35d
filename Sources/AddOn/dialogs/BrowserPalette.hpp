#pragma once
// The property palette: a modeless host palette holding the browser that shows the property
// page, pushing selection changes into it at the host's idle events.
#include "API/APIGuid.hpp"
#include "API/Palettes.hpp"
#include "DG/Browser.hpp"
#include "DG/Palette.hpp"
#include "GS/Array.hpp"
#include "GS/Ref.hpp"
#include "GS/Types.hpp"

class BrowserPalette : public DG::Palette, public DG::PanelObserver {
public:
    BrowserPalette();
    ~BrowserPalette() override;

    // The single instance.
    static void CreateInstance();
    static bool HasInstance();
    static BrowserPalette& GetInstance();  // "Null reference." without one
    static void DestroyInstance();

    static GSErrCode RegisterPaletteControlCallBack();
    static GSErrCode UnregisterPaletteControlCallBack();
    static GSErrCode PaletteControlCallBack(Int32 referenceID, API_PaletteMessageID messageID, Int64 param);

    // Menu item 18.
    static void TogglePalette();
    static void SetPaletteVisible(BrowserPalette& palette, bool show);
    static void ShowPalette(BrowserPalette& palette, bool reload);
    static void HidePalette(BrowserPalette& palette);

    static void SelectionChanged();
    static bool IsUsable(const BrowserPalette& palette);
    // The page's collapse request "1|per-mille" or "0|…".
    static bool SetPaletteCollapsed(BrowserPalette& palette, const GS::UniString& request);

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& event, bool* accepted) override;
    void PanelIdle(const DG::PanelIdleEvent& event) override;
    void PanelResized(const DG::PanelResizeEvent& event) override;

    DG::Browser browser;
    bool jsObjectRegistered = false;
    bool hiddenByHost = false;
    bool busy = false;
    bool refreshPending = false;
    UInt32 elementLimit = 10;
    Int16 savedClientWidth = 0;
    Int16 savedMinClientWidth = 0;

private:
    static bool RegisterACAPIJavaScriptObject(BrowserPalette& palette);
    void InitBrowserControl();
    void OnBrowserLoadingStateChanged(const DG::Browser& browser, const DG::BrowserLoadingStateChangeArg& arg);
};

// Sets the palette's busy flag for its lifetime, so that other calls answer busy meanwhile.
struct PaletteBusy {
    explicit PaletteBusy(BrowserPalette& palette) : palette_(palette) { palette_.busy = true; }
    ~PaletteBusy() { palette_.busy = false; }
    PaletteBusy(const PaletteBusy&) = delete;
    PaletteBusy& operator=(const PaletteBusy&) = delete;

private:
    BrowserPalette& palette_;
};

// Which point of the palette stays put when its width changes: its right edge (7) when it lies
// right of the screens' centre, else its left edge (1).
DG::Dialog::FixPoint GetPaletteFixPoint(const DG::NativeRect& frame);
// Reads the selection inside a host command and pushes it into the page.
GSErrCode ReadPaletteSelection(BrowserPalette& palette);
void UpdateSelectionInfoInUI(BrowserPalette& palette, const GS::Array<API_Guid>& selection);
// The page of the host's language; empty when the resource is missing.
GS::UniString LoadPaletteHtml();
