/*
 * Resolves a user's element references to GUIDs through Host, stopping at the first that fails,
 * and can make a list of GUIDs the selection.
 */
#include "ElementRefs.hpp"

#include "Host.hpp"
#include "Project.hpp"

namespace Runner {

bool FindElements(const std::vector<std::string>& refs, std::vector<API_Guid>* guids, std::string* missing)
{
    for (const std::string& ref : refs) {
        API_Guid guid;
        if (ref.empty() || !Host::FindElement(GS::UniString(ref), &guid)) {
            *missing = ref;
            return false;
        }
        // GUIDs are appended, so those found before a failing reference stay in the list.
        guids->push_back(guid);
    }
    return true;
}

std::vector<std::string> SplitRefs(const std::string& text)
{
    std::vector<std::string> refs;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Empty pieces are kept: "W-1,,W-2" gives three, and FindElements then fails on the empty
        // one.
        refs.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return refs;
        start = comma + 1;
    }
}

void SelectAsUser(const std::vector<API_Guid>& guids)
{
    Host::SetSelection(guids);
    Host::SendSelectionChange();
}

}  // namespace Runner
