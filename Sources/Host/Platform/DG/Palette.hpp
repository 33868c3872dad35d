#pragma once
// Modeless palettes: a dialog resource shown in a window of its own that stays open beside the
// model, may be docked, and hears the host's idle events. Sizes are those of the client area, in
// pixels.
#include "API/APIGuid.hpp"
#include "DG/Dialogs.hpp"

namespace DG {

// A rectangle in screen pixels; right and bottom lie just outside it.
class NativeRect {
public:
    NativeRect() = default;
    NativeRect(short left, short top, short right, short bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}
    short GetLeft() const { return left_; }
    short GetTop() const { return top_; }
    short GetRight() const { return right_; }
    short GetBottom() const { return bottom_; }
    short GetWidth() const { return static_cast<short>(right_ - left_); }
    short GetHeight() const { return static_cast<short>(bottom_ - top_); }

private:
    short left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

// The smallest rectangle holding every screen the user sees.
NativeRect VisibleBoundingRectOfScreens();

class Dialog : public Panel {
public:
    // Which point of the window stays in place when its size changes: 1–3 on the left edge
    // (top, centre, bottom), 4–6 on the vertical centre line, 7–9 on the right edge.
    enum FixPoint {
        TopLeft = 1, CenterLeft, BottomLeft,
        TopCenter, Center, BottomCenter,
        TopRight, CenterRight, BottomRight
    };

    Dialog(GSResModule resModule, short resId);

    short GetClientWidth() const;
    short GetClientHeight() const;
    // The width never goes below the minimum client width.
    void SetClientWidth(short width, FixPoint fixPoint = TopLeft, bool animate = false);
    void SetClientHeight(short height, FixPoint fixPoint = TopLeft, bool animate = false);
    short GetMinClientWidth() const;
    void SetMinClientWidth(short width);
    NativeRect GetFrameRect() const;

    // Item moves and resizes between these two are shown at once, at the end.
    void BeginMoveResizeItems();
    void EndMoveResizeItems();

    void EnableIdleEvent(bool sendForInactiveApp = false);
};

class ModelessBase : public Dialog {
public:
    ModelessBase(GSResModule resModule, short resId);

    // refDialogId: the window it is shown in front of; the host only keeps it.
    void Show(short refDialogId = -32768);
    void Hide();
    bool IsVisible() const;

    // Modeless windows take part in the host's event loop between these two.
    void BeginEventProcessing();
    void EndEventProcessing();
};

class Palette : public ModelessBase {
public:
    Palette(GSResModule resModule, short resId, const API_Guid& guid);
    ~Palette() override;
    const API_Guid& GetGuid() const;

    bool IsDocked() const;
    void Dock();
    void Undock();
};

}  // namespace DG
