#pragma once
// The modal list through which the rule-driven commands talk to the user about their rules:
// in choice mode the user unticks rules; in report mode rows show counters.
#include "DG/Dialogs.hpp"
#include "GS/Array.hpp"
#include "GS/HashTable.hpp"
#include "GS/UniString.hpp"
#include "Gfx/Color.hpp"

// Input and output of RuleSelectDialog; the caller reads `checked` back after an accepted Invoke.
struct RuleSelectData {
    GS::HashTable<GS::UniString, bool> checked;          // one row per rule name
    GS::HashTable<GS::UniString, GS::UniString> counts;  // the count column when there are no headers
    GS::HashTable<GS::UniString, Gfx::Color> colours;    // colour of a row's data columns
    GS::UniString title;                                 // after the add-on's name in the title bar
    bool warning = false;
    bool reportMode = false;
    GS::Array<GS::UniString> headers;  // data column headers; empty for the single count column
    GS::HashTable<GS::UniString, GS::Array<GS::UniString>> columns;
    GS::UniString message;
    bool messageRed = false;
    Int16 columnWidth = 0;  // 0 or less: the default
};

class RuleSelectDialog : public DG::ModalDialog,
                         public DG::PanelObserver,
                         public DG::ListBoxObserver,
                         public DG::ButtonItemObserver,
                         public DG::CheckItemObserver,
                         public DG::CompoundItemObserver,
                         public DG::StaticTextObserver {
public:
    explicit RuleSelectDialog(RuleSelectData& data);
    ~RuleSelectDialog() override;

    void FillList();
    void ToggleRow(short row);  // 1-based list row
    void LayoutColumns();

private:
    enum Items : short { CancelButtonId = 1, ContinueButtonId = 2, ListId = 3, TextId = 4 };
    static constexpr short CheckColumn = 1;
    static constexpr short NameColumn = 2;
    static constexpr short FirstDataColumn = 3;
    static constexpr short CheckColumnWidth = 30;
    static constexpr short CountColumnWidth = 50;
    static constexpr short DataColumnWidth = 60;

    void ButtonClicked(const DG::ButtonClickEvent& event) override;
    void ListBoxClicked(const DG::ListBoxClickEvent& event) override;
    void PanelResized(const DG::PanelResizeEvent& event) override;

    short DataColumnCount() const;
    short CheckWidth() const;
    short DataWidth() const;
    void SetUpText();

    DG::Button cancelButton_;
    DG::Button continueButton_;
    DG::SingleSelListBox list_;
    DG::CenterText text_;
    RuleSelectData& data_;
    bool noHeaders_ = true;
};

// Shows the dialog modally; true when the user accepted.
bool InvokeRuleSelect(RuleSelectData& data);
// Whether a rule stays active after an accepted choice: active ones follow their row's tick.
bool IsRuleChosen(const RuleSelectData& data, const GS::UniString& name, bool active);
