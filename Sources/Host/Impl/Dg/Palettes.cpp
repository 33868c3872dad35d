// Modeless windows and palettes: the window state is kept with the dialog's data, and every
// palette window is known to the host for its idle events, messages and inspection.
#include "DG/Palette.hpp"

#include <algorithm>
#include <string>

#include "Dg/DialogData.hpp"
#include "HostState.hpp"

namespace DG {

namespace {

// The window state sits in the panel's data, so the free helpers here and the Dialog, ModelessBase
// and Palette methods all work on the same copy.
WindowData& Window(const Panel& panel) { return panel.Data().window; }

void Log(const Panel& panel, const std::string& line) { Window(panel).log.push_back(line); }

// Which part of the frame stays put: the left edge (1–3), the centre (4–6) or the right (7–9).
short LeftAfterResize(short left, short oldWidth, short newWidth, Dialog::FixPoint fixPoint)
{
    // The tests go from the highest group down, relying on the numeric order of the fix points.
    // For a left edge of 100 and a width going from 200 to 260, a right fix point gives 40, a
    // centre one 70 and a left one 100.
    if (fixPoint >= Dialog::TopRight) return static_cast<short>(left + oldWidth - newWidth);
    if (fixPoint >= Dialog::TopCenter) return static_cast<short>(left + (oldWidth - newWidth) / 2);
    return left;
}

}  // namespace

void ResizeClient(DialogData& data, short dx, short dy)
{
    // With no change there is no event, so setting the size a dialog already has does not wake its
    // observers.
    if (dx == 0 && dy == 0) return;
    data.width = static_cast<short>(data.width + dx);
    data.height = static_cast<short>(data.height + dy);
    // The new size is in place before the sink and then the observers are called. The sink hears
    // of palettes only, which it tells apart by guid.
    const auto& sink = HostImpl::State().paletteSizeSink;
    if (sink && data.window.palette) sink(data.window.guid, data.width, data.height);
    const PanelResizeEvent event(dx, dy);
    // A copy is walked because a handler may detach itself during the call.
    for (PanelObserver* observer : std::vector<PanelObserver*>(data.panelObservers)) observer->PanelResized(event);
}

NativeRect VisibleBoundingRectOfScreens() { return HostImpl::State().screens; }

// ---- Dialog ----

Dialog::Dialog(GSResModule resModule, short resId) : Panel(resModule, resId) {}

short Dialog::GetClientWidth() const { return Data().width; }
short Dialog::GetClientHeight() const { return Data().height; }

void Dialog::SetClientWidth(short width, FixPoint fixPoint, bool)
{
    DialogData& data = Data();
    // A width below the minimum is raised to it, and the log shows the width used, not the one
    // asked for.
    const short newWidth = std::max(width, data.window.minClientWidth);
    Log(*this, "client width " + std::to_string(newWidth) + " fix " + std::to_string(fixPoint));
    // The left edge must be worked out first, while data.width still holds the old width that
    // ResizeClient is about to replace.
    data.window.left = LeftAfterResize(data.window.left, data.width, newWidth, fixPoint);
    ResizeClient(data, static_cast<short>(newWidth - data.width), 0);
}

void Dialog::SetClientHeight(short height, FixPoint fixPoint, bool)
{
    DialogData& data = Data();
    const short newHeight = std::max<short>(height, 0);
    Log(*this, "client height " + std::to_string(newHeight) + " fix " + std::to_string(fixPoint));
    ResizeClient(data, 0, static_cast<short>(newHeight - data.height));
}

short Dialog::GetMinClientWidth() const { return Data().window.minClientWidth; }

void Dialog::SetMinClientWidth(short width)
{
    Data().window.minClientWidth = std::max<short>(width, 0);
    Log(*this, "min client width " + std::to_string(Data().window.minClientWidth));
}

NativeRect Dialog::GetFrameRect() const
{
    const DialogData& data = Data();
    return NativeRect(data.window.left, data.window.top, static_cast<short>(data.window.left + data.width),
                      static_cast<short>(data.window.top + data.height));
}

void Dialog::BeginMoveResizeItems() { ++Data().window.moveResizeDepth; }

void Dialog::EndMoveResizeItems()
{
    WindowData& window = Data().window;
    // An end without a matching begin is ignored, so the depth cannot drop below zero. Nested
    // blocks are counted one by one as they end.
    if (window.moveResizeDepth == 0) return;
    --window.moveResizeDepth;
    ++window.moveResizeBlocks;
}

void Dialog::EnableIdleEvent(bool)
{
    Data().window.idleEnabled = true;
    Log(*this, "idle on");
}

// ---- ModelessBase ----

ModelessBase::ModelessBase(GSResModule resModule, short resId) : Dialog(resModule, resId) {}

void ModelessBase::Show(short refDialogId)
{
    WindowData& window = Data().window;
    window.visible = true;
    window.showArgument = refDialogId;
    Log(*this, "show " + std::to_string(refDialogId));
}

void ModelessBase::Hide()
{
    Data().window.visible = false;
    Log(*this, "hide");
}

bool ModelessBase::IsVisible() const { return Data().window.visible; }
void ModelessBase::BeginEventProcessing() { Data().window.eventProcessing = true; }
void ModelessBase::EndEventProcessing() { Data().window.eventProcessing = false; }

// ---- Palette ----

Palette::Palette(GSResModule resModule, short resId, const API_Guid& guid) : ModelessBase(resModule, resId)
{
    // This flag is what makes ResizeClient report later size changes to the palette size sink.
    Data().window.palette = true;
    Data().window.guid = guid;
    auto& sizes = HostImpl::State().restoredPaletteSizes;
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        if (it->first != guid) continue;
        // The restored size replaces the one from the resource directly, without ResizeClient, so
        // neither the sink nor an observer hears of it.
        Data().width = it->second.first;
        Data().height = it->second.second;
        // A restored size is used once: a second palette object with the same guid starts from its
        // resource size. The loop must stop after the erase, which invalidates the iterator.
        sizes.erase(it);
        break;
    }
    // The host keeps a bare pointer, so the destructor has to take it out again or the list would
    // hold a dead palette.
    HostImpl::State().paletteWindows.push_back(this);
}

Palette::~Palette()
{
    auto& windows = HostImpl::State().paletteWindows;
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

const API_Guid& Palette::GetGuid() const { return Data().window.guid; }
bool Palette::IsDocked() const { return Data().window.docked; }

void Palette::Dock()
{
    Data().window.docked = true;
    Log(*this, "dock");
}

void Palette::Undock()
{
    Data().window.docked = false;
    Log(*this, "undock");
}

}  // namespace DG
