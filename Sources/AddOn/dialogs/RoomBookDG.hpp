#pragma once
// The finishing palette: a modeless host palette holding the browser that shows the finishing
// page and offers it the "ACAPI" object of the finishing bridge.
#include <string>

#include "API/Palettes.hpp"
#include "DG/Browser.hpp"
#include "DG/Palette.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

class RoomBookDG : public DG::Palette, public DG::PanelObserver {
public:
    RoomBookDG();
    ~RoomBookDG() override;

    // The single instance.
    static void CreateInstance();
    static bool HasInstance();
    static RoomBookDG& GetInstance();  // "Null reference." without one
    static void DestroyInstance();

    static Int32 GetPaletteRefId();
    static GSErrCode RegisterPaletteControlCallBack();
    static GSErrCode UnregisterPaletteControlCallBack();
    static GSErrCode PaletteControlCallBack(Int32 referenceID, API_PaletteMessageID messageID, Int64 param);
    // The host's disable messages not yet ended; the bridge answers "unavailable" meanwhile.
    static UInt32 GetDisableCount();

    void PanelCloseRequested(const DG::PanelCloseRequestEvent& event, bool* accepted) override;
    void PanelResized(const DG::PanelResizeEvent& event) override;

    void ShowAndRefresh();

    DG::Browser browser;
    bool hiddenByHost = false;
    bool busy = false;
    // The open finish profile.
    GS::UniString profileFolder;
    GS::UniString profileName;
    std::string profileFileText;  // UTF-8, as last read from or written to disk

private:
    static bool RegisterACAPIJavaScriptObject(RoomBookDG& palette);
    void InitBrowserControl();
    void EnforceMinimumSize();
};

// The finishing page; empty when the resource is missing.
GS::UniString LoadFinishHtml();
void HideFinishPalette(RoomBookDG& palette);
// Creates the finishing palette when needed, shows it and refreshes it.
void ShowRoomBookPalette();
// The finishing start dialog: 0 cancelled, 1 configure, 2 create the finishing elements.
int RunRoomBookStartDialog();
