#include "DG/Dialogs.hpp"

#include "HostState.hpp"

short DGAlert(DGAlertType type, const GS::UniString& title, const GS::UniString& text, const GS::UniString& smallText,
              const GS::UniString& button1, const GS::UniString& button2, const GS::UniString& button3)
{
    HostImpl::RecordAlert({title.ToUtf8(), text.ToUtf8()});
    return 1;
}

namespace DG {

ModalDialog::ModalDialog(GSResModule resModule, short resId, GSResModule dialogIconModule) : resId_(resId) {}

bool ModalDialog::Invoke()
{
    HostImpl::HostState& state = HostImpl::State();
    answer_ = 0;
    if (!state.dialogAnswers.empty()) {
        answer_ = state.dialogAnswers.front();
        state.dialogAnswers.pop_front();
    }
    state.invokedDialogs.push_back(resId_);
    Answered(answer_);
    return answer_ != 0;
}

}  // namespace DG
