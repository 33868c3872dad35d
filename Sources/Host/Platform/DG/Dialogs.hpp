#pragma once
// Alerts and modal dialogs. Modal dialogs are answered from the host's answer queue.
#include "API/Resources.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

enum DGAlertType { DG_ERROR = 1, DG_WARNING = 2, DG_INFORMATION = 3 };

// Shows an alert; returns the 1-based button pressed (always 1 here).
short DGAlert(DGAlertType type, const GS::UniString& title, const GS::UniString& text,
              const GS::UniString& smallText = GS::UniString(), const GS::UniString& button1 = "OK",
              const GS::UniString& button2 = GS::UniString(), const GS::UniString& button3 = GS::UniString());

namespace DG {

// A modal dialog of a dialog resource. Invoke takes the next answer of the host's queue:
// 0 (or an empty queue) cancels, any other number accepts with that answer.
class ModalDialog {
public:
    ModalDialog(GSResModule resModule, short resId, GSResModule dialogIconModule = InvalidResModule);
    virtual ~ModalDialog() = default;
    bool Invoke();
    Int32 GetAnswer() const { return answer_; }
    short GetResourceId() const { return resId_; }

protected:
    // Called after the answer is known and before Invoke returns, so a dialog can set its result.
    virtual void Answered(Int32 answer) {}

private:
    short resId_;
    Int32 answer_ = 0;
};

}  // namespace DG
