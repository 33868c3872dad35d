/*
 * Turns a host error code into a fixed English text by a binary search over a constant table,
 * without calling the host. The search relies on the table standing in ascending order of code, so
 * a new entry belongs at the place its number gives it, not at the end of a block. The blank lines
 * between blocks mean nothing to the lookup. A code that has no entry gives an empty text, which
 * leaves the caller to decide what to show. Nothing here changes after start, so calls do not
 * depend on each other.
 */
#include "ErrorTexts.hpp"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table. It holds only a number and a pointer, which lets the whole table be
// constexpr: it is laid out at compile time and needs no construction at start.
struct ErrorText {
    // Kept unsigned because the codes are written as 0x8106.... with the top bit set; as signed
    // 32-bit numbers they would be negative. Each code should stand once: of two equal ones the
    // search would stop at the first and the second would never be returned.
    UInt32 code;
    // Points to a string literal, which lives as long as the program, so nobody frees it. Some
    // texts start with an APIERR_ name and others are a plain sentence, so a caller cannot count
    // on finding the name in it.
    const char* text;
};

// Sorted by code, so a lookup can search it.
constexpr ErrorText ErrorTexts[] = {
    {0x81060001, "APIERR_GENERAL - General error code"},
    {0x81060002, "APIERR_MEMFULL Insufficient memory."},
    {0x81060003, "APIERR_CANCEL The operation has been canceled by the user, in case of a long process."},

    {0x81060065, "APIERR_BADID The passed identifier is not a valid one, or valid, but not proper for the given operation."},
    {0x81060066, "APIERR_BADINDEX The passed index is out of range."},
    {0x81060067, "APIERR_BADNAME The passed name is not proper or not found in the existing list."},
    {0x81060068, "APIERR_BADPARS The passed parameters are inconsistent."},
    {0x81060069, "APIERR_BADPOLY The passed polygon cannot be interpreted."},
    {0x8106006A, "APIERR_BADDATABASE The command cannot be executed on the current database."},
    {0x8106006B, "APIERR_BADWINDOW The command cannot be executed while the current window is active."},
    {0x8106006C, "APIERR_BADKEYCODE The key code cannot be found in the listing database."},
    {0x8106006D, "APIERR_BADPLATFORMSIGN The passed platform sign is not valid"},
    {0x8106006E, "APIERR_BADPLANE The plane equation is incorrect."},
    {0x8106006F, "APIERR_BADUSERID The passed user ID(TeamWork client) is not valid."},
    {0x81060070, "APIERR_BADVALUE The passed autotext value is not valid"},
    {0x81060071, "APIERR_BADELEMENTTYPE The function cannot be applied to the passed element type"},
    {0x81060072, "APIERR_IRREGULARPOLY The passed polygon or polyline is irregular.See API_RegularizedPoly."},
    {0x81060073, "The passed expression cannot be evaluated."},
    {0x81060074, "The passed GUID is not a valid one."},

    {0x810600C9, "The element has no 3D model."},
    {0x810600CA, "There are no more items to return."},
    {0x810600CB, "No project is open."},
    {0x810600CC, "No library is loaded."},
    {0x810600CD, "The requested section of the library part is missing."},
    {0x810600CE, "No selection.The operation cannot be executed without any element selected."},
    {0x810600CF, "The referenced element is not editable."},
    {0x810600D0, "The referenced element has been deleted."},
    {0x810600D1, "The two library part identifiers differ in their main part."},
    {0x810600D2, "The two library part identifiers differ only in their revision."},
    {0x810600D3, "No shared project is open."},

    {0x810600DC, "More than one block of user data is attached to the item."},
    {0x810600DD, "The link is there already."},
    {0x810600DE, "The link is not there."},
    {0x810600DF, "The window is open already."},
    {0x810600E0, "The referenced window is not open."},
    {0x810600E1, "The operation left nothing to undo."},
    {0x810600E2, "The reference is there already."},
    {0x810600E3, "The name is taken already."},
    {0x810600E4, "The attribute is there already."},

    {0x8106012D, "The referenced item no longer exists in the database."},
    {0x8106012E, "The referenced layer does not exist."},
    {0x8106012F, "The referenced layer is locked."},
    {0x81060130, "The referenced layer is hidden."},
    {0x81060131, "The passed story index is out of range."},
    {0x81060132, "The item belongs to another user's workspace."},
    {0x81060133, "The shared project does not permit this change."},
    {0x81060134, "The property is not available for this element or attribute."},
    {0x81060135, "The classification cannot be given to this element or attribute."},

    {0x81060191, "The item is not reserved by the current user."},
    {0x81060192, "The current user has no right to do this."},
    {0x81060193, "The operation needs a shared project."},
    {0x81060194, "The called add-on does not offer this version of the command."},
    {0x81060195, "The project holds no data of this add-on."},

    {0x810601F5, "Paragraphs of the text overlap."},
    {0x810601F6, "The text has no paragraphs."},
    {0x810601F7, "A paragraph ends beyond the end of the text."},
    {0x810601F8, "A line end stands where the text does not allow one."},

    {0x810601FE, "Runs of the text overlap."},
    {0x810601FF, "The text has no runs."},
    {0x81060200, "A run ends beyond the end of the text."},
    {0x81060201, "The first run does not start at the beginning of the text."},
    {0x81060202, "A protected run of the text cannot be overwritten."},

    {0x81060208, "The line ends of the text are not in ascending order."},

    {0x81060212, "The tab stops of the text are not in ascending order."},

    {0x81060385, "The command was refused in the current state."},
    {0x81060386, "The command was refused for the passed parameters."},
    {0x81060387, "The command is not supported by the server application.It is not environment dependent.The server application cannot execute the command generally."},
    {0x81060388, "The passed identifier is not subject to the operation."},
    {0x81060389, "The passed input cannot be used."},
    {0x8106038A, "The change must be made inside an undoable command."},
    {0x8106038B, "The function is not implemented."},
    {0x8106038C, "The target is read-only."},
    {0x8106038D, "A service of the shared project failed."},

    {0x810603E9, "The requested feature is not available in this version."},
    {0x810603EA, "A library part file the document needs is missing."},
};

}  // namespace

// Finds the first entry whose code is not below the wanted one, then checks that it is the wanted
// one. Zero needs no case of its own: the search stops at the first entry, 0x81060001, which
// differs from 0, and the result is empty.
GS::UniString GetErrorText(GSErrCode code)
{
    // Brought to the type of the table's codes first, so that the search and the equality test
    // both compare unsigned numbers, in the same order in which the table is written.
    const UInt32 key = static_cast<UInt32>(code);
    // Gives a place even for a code that is missing: 0x81060004 falls into the gap after the first
    // block and lands on 0x81060065. The comparison takes the entry first and the number second,
    // as lower_bound calls it.
    const auto* found = std::lower_bound(std::begin(ErrorTexts), std::end(ErrorTexts), key,
                                         [](const ErrorText& entry, UInt32 c) { return entry.code < c; });
    // The end test must come first, since the end has no entry to read: 0x810603EB lies above the
    // last code and gets there. The second test turns away codes that fall into a gap.
    if (found == std::end(ErrorTexts) || found->code != key) return GS::UniString();
    // The literal becomes a UniString of the caller's own here.
    return found->text;
}
