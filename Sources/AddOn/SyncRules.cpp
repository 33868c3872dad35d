/*
 * Finds the commands written in a property description, checks and describes the synchronisation
 * ones, and remembers the result per property definition. GetPropertyRuleFlag is the cached way
 * in: for a new or changed text it runs ParsePropertyRules, which lets ParsePropertyCommands split
 * the description into commands and leftover text, then turns valid Sync commands into display
 * records. Checking and describing share one reader, ReadSyncCommand, so both see a command the
 * same way. The state kept between calls lives in PropertyCache: parsed rules by definition guid,
 * and definitions filed by command kind. The two must be updated together when a description
 * changes.
 */
#include "SyncRules.hpp"

#include "API/Elements.hpp"
#include "Definitions.hpp"
#include "Helpers.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "SyncRuleParser.hpp"
#include "SyncString.hpp"

namespace {

const GS::UniString BraceEndError = "braceend }";
const GS::UniString SyncStringError = "SyncString error";

bool IsAt(const GS::UniString& text, UIndex at, const GS::UniString& word)
{
    // Keeps the loop below from reading past the end of the text when a prefix would overrun it.
    if (at + word.GetLength() > text.GetLength()) return false;
    for (UIndex k = 0; k < word.GetLength(); ++k)
        if (text[at + k] != word[k]) return false;
    return true;
}

// A prefix match in a description. The at index counts from the start of the description, and
// prefix may be one "{" longer than its table row.
struct FoundPrefix {
    UIndex at = 0;
    GS::UniString prefix;
    GS::UniString kind;
};

GS::Array<FoundPrefix> FindPrefixes(const GS::UniString& description)
{
    GS::Array<FoundPrefix> found;
    const USize length = description.GetLength();
    for (UIndex i = 0; i < length; ++i) {
        // The first matching row wins, so where one prefix begins another, the longer one has to
        // stand earlier in the table.
        for (const CommandPrefix& row : CommandPrefixes()) {
            if (!IsAt(description, i, row.prefix)) continue;
            FoundPrefix f{i, row.prefix, row.kind};
            const UIndex after = i + row.prefix.GetLength();
            // A flag followed by "{" takes the brace into its prefix. ParsePropertyCommands later
            // tells a flag with parameters from a bare one by that last character.
            if (row.kind == CommandKind::SyncFlag && after < length && description[after] == Char::OpenBrace)
                f.prefix += Char::OpenBrace;
            // Resuming right after the prefix finds commands written inside parameters too.
            i += f.prefix.GetLength() - 1;
            found.Push(f);
            break;
        }
    }
    return found;
}

// A command read as the rule parser reads it: GUID forms become the plain rule on the linked
// element, which must name its link property.
bool ReadSyncCommand(const GS::UniString& fullCommand, UInt32& direction, ParamValue& param, SyncIgnoreList& ignore,
                     FormatString& format, GS::UniString& ruleText)
{
    // A plain command is its own rule text; for a GUID form SplitGuidRule replaces it with the
    // rule without the link.
    ruleText = fullCommand;
    const ValueContext context = GetValueContext();
    if (fullCommand.BeginsWith(RuleWord::FromGuidOpen) || fullCommand.BeginsWith(RuleWord::ToGuidOpen)) {
        GS::UniString link;
        bool isFromGuid = false;
        if (!SplitGuidRule(fullCommand, link, ruleText, isFromGuid)) return false;
        // The key itself is not used further; resolving it proves that the link part is a readable
        // reference.
        GS::UniString key;
        if (!GetRawNameFromShortKey(context, link, key)) return false;
    }
    // No element is at hand when a description is read, so a fixed element type is passed.
    return SyncString(context, API_ObjectID, ruleText, direction, param, ignore, format, true, true, true, false);
}

// Does the full reading and drops the results. DescribeSyncRule repeats it later to get the
// details.
bool IsValidSyncCommand(const GS::UniString& fullCommand)
{
    UInt32 direction = 0;
    ParamValue param;
    SyncIgnoreList ignore;
    FormatString format;
    GS::UniString ruleText;
    return ReadSyncCommand(fullCommand, direction, param, ignore, format, ruleText);
}

// Puts one space between non-empty pieces without trimming them, so spaces the pieces already have
// are kept as well.
void AppendPiece(GS::UniString& result, const GS::UniString& piece)
{
    if (piece.IsEmpty()) return;
    if (!result.IsEmpty()) result += u' ';
    result += piece;
}

// Cuts by length and does not check that rawName really starts with the prefix; that is up to the
// caller. With the property prefix, "{@property:group/name}" gives "group/name". A key no longer
// than the prefix gives an empty name.
GS::UniString AfterPrefix(const GS::UniString& rawName, const GS::UniString& prefix)
{
    GS::UniString name = rawName.GetLength() > prefix.GetLength()
                             ? rawName.GetSubstring(prefix.GetLength(), rawName.GetLength() - prefix.GetLength())
                             : GS::UniString();
    name.DeleteAll(Char::CloseBrace);
    return name;
}

struct KindByPrefix {
    const char* kind;
    // A reference, not a copy: the prefix string has to live as long as the table.
    const GS::UniString& prefix;
};

// Searched from the top by GetSourceTypeFromRawName, first match wins, so a prefix that begins
// another one would have to come after it.
const KindByPrefix SourceKinds[] = {
    {"Property", ParamPrefix::Property}, {"GDL", ParamPrefix::Gdl},
    {"Coord", ParamPrefix::Coord},       {"Formula", ParamPrefix::Formula},
    {"ID", ParamPrefix::Id},             {"Material", ParamPrefix::Material},
    {"File", ParamPrefix::File},         {"Classification", ParamPrefix::Class},
    {"Morph", ParamPrefix::Morph},       {"Info", ParamPrefix::Info},
    {"IFC", ParamPrefix::Ifc},           {"Glob", ParamPrefix::Glob},
    {"Attrib", ParamPrefix::Attrib},     {"Listdata", ParamPrefix::Listdata},
    {"Element", ParamPrefix::Element},   {"MEP", ParamPrefix::Mep},
    {"Story", ParamPrefix::Story},
};

// The kind word and name of a parsed parameter by its source flag.
void DescribeSource(const ParamValue& param, GS::UniString& kind, GS::UniString& name)
{
    // For sources whose name is the part of the key after the prefix.
    const auto fromKey = [&](const char* word, const GS::UniString& prefix) {
        kind = word;
        name = AfterPrefix(param.rawName, prefix);
    };
    // For sources whose readable text is held in the value's string instead of the key.
    const auto fromValue = [&](const char* word) {
        kind = word;
        name = param.val.uniStringValue;
    };
    // The flags are tested in order and the first one set decides, so moving a line can change the
    // kind shown for a parameter with several flags. With none set, kind and name stay as they
    // were.
    if (param.fromProperty) return GetSourceTypeFromRawName(param.rawName, kind, name);
    if (param.fromGDLparam) return fromKey("GDL", ParamPrefix::Gdl);
    if (param.fromCoord) return fromKey("Coord", ParamPrefix::Coord);
    if (param.val.hasFormula) return fromValue("Formula");
    if (param.fromID) {
        kind = "ID";
        name = "id";
        return;
    }
    if (param.fromMaterial) return fromValue("Material");
    if (param.fromFile) return fromValue("File");
    if (param.fromClassification) return fromKey("Classification", ParamPrefix::Class);
    if (param.fromMorph) return fromKey("Morph", ParamPrefix::Morph);
    if (param.fromInfo) return fromKey("Info", ParamPrefix::Info);
    if (param.fromIFCProperty) return fromKey("IFC", ParamPrefix::Ifc);
    if (param.fromGlob) return fromKey("Glob", ParamPrefix::Glob);
    if (param.fromAttribElement) return fromKey("Attrib", ParamPrefix::Attrib);
    if (param.fromListData) return fromKey("Listdata", ParamPrefix::Listdata);
    if (param.fromElement) return fromKey("Element", ParamPrefix::Element);
    if (param.fromMEP) return fromKey("MEP", ParamPrefix::Mep);
}

// Expects a command that already passed IsValidSyncCommand: isValid is set without a test and the
// result of the second reading is ignored.
SyncRuleInfo DescribeSyncRule(const ParsedPropertyCommand& command)
{
    SyncRuleInfo info;
    info.commandType = CommandKind::Sync;
    info.fullCommand = command.fullCommand;
    info.parameters = command.parameters;
    info.isValid = true;
    const GS::UniString lower = command.fullCommand.ToLowerCase();
    info.hasSub = lower.BeginsWith("from_sub{") || lower.BeginsWith("to_sub{");
    info.hasGUID = lower.BeginsWith("from_guid{") || lower.BeginsWith("to_guid{");

    UInt32 direction = 0;
    ParamValue param;
    SyncIgnoreList ignore;
    FormatString format;
    GS::UniString ruleText;
    ReadSyncCommand(command.fullCommand, direction, param, ignore, format, ruleText);
    DescribeSource(param, info.sourceType, info.sourceName);
    // A GUID rule's target is named in its plain rule, not in the link part before it.
    if (direction == SyncDirection::To || direction == SyncDirection::ToSub)
        GetTargetFromSyncCommand(ruleText, info.targetType, info.targetName);
    info.formatString = format.formatText;
    if (ignore.ignoreEmpty) info.ignoreVals.Push(RuleOption::Empty);
    if (ignore.ignoreTrimEmpty) info.ignoreVals.Push(RuleOption::TrimEmpty);
    if (ignore.ignoreDefault) info.ignoreVals.Push(RuleOption::Default);
    for (const GS::UniString& value : ignore.values) info.ignoreVals.Push(value);

    // In "from_GUID{link; rule}" the link is the first part, so it is taken from the parameters as
    // written, not from ruleText, which has lost it by now.
    if (info.hasGUID) {
        GS::Array<GS::UniString> parts;
        SplitText(command.parameters, Text::Semicolon, parts, true);
        if (!parts.IsEmpty()) {
            info.guidSourceProperty = parts[0];
            info.guidSourceProperty.Trim();
        }
    }
    return info;
}

// Keyed by guid, so a definition with several commands of one kind is still filed once under that
// kind.
void FileDefinition(DefinitionsByKind& byKind, const GS::UniString& kind, const API_PropertyDefinition& definition)
{
    byKind[kind].Put(definition.guid, definition);
}

}  // namespace

// Works in two passes: the first builds commands and ends in step with found, one entry per
// prefix; the second uses both positions to cut the commands out of the text. On a false return
// commands is empty and remainingText is the whole description.
bool ParsePropertyCommands(const GS::UniString& description, GS::Array<ParsedPropertyCommand>& commands,
                           GS::UniString& remainingText)
{
    commands.Clear();
    remainingText = description;
    if (description.IsEmpty()) return false;
    const GS::Array<FoundPrefix> found = FindPrefixes(description);
    if (found.IsEmpty()) return false;

    GS::Array<UIndex> ends;  // closing "}" (last prefix character of a bare flag), MaxUIndex unclosed
    for (const FoundPrefix& f : found) {
        ParsedPropertyCommand command;
        command.commandType = f.kind;
        const UIndex afterPrefix = f.at + f.prefix.GetLength();
        if (f.kind == CommandKind::SyncFlag && !f.prefix.EndsWith(Text::OpenBrace)) {
            command.fullCommand = f.prefix;
            command.isValid = true;
            // The end is inclusive: a bare flag of 10 characters at index 4 ends at 13, and the
            // leftover text goes on at 14.
            ends.Push(afterPrefix - 1);
            commands.Push(command);
            continue;
        }
        // The first "}" after the prefix closes the command, so a command with parameters that
        // starts inside another one's parameters ends at the same brace.
        const UIndex close = description.FindFirst(Char::CloseBrace, afterPrefix);
        // An unclosed command is still reported, with isValid left false. The MaxUIndex entry
        // keeps ends aligned with found.
        if (close == GS::MaxUIndex) {
            command.fullCommand = description.GetSubstring(f.at, description.GetLength() - f.at);
            command.errorMessage = BraceEndError;
            ends.Push(GS::MaxUIndex);
            commands.Push(command);
            continue;
        }
        command.parameters = description.GetSubstring(afterPrefix, close - afterPrefix);
        command.fullCommand = f.prefix + command.parameters + Text::CloseBrace;
        command.isValid = true;
        // Sync commands must also be readable as a rule; for the other kinds a closing brace is
        // enough.
        if (f.kind == CommandKind::Sync && !IsValidSyncCommand(command.fullCommand)) {
            command.isValid = false;
            command.errorMessage = SyncStringError;
        }
        ends.Push(close);
        commands.Push(command);
    }

    GS::UniString remaining;
    // First character not yet handled. In a text of 12 characters with one command from 3 to 7,
    // the pieces are 0 to 2 and, after start becomes 8, 8 to 11.
    UIndex start = 0;
    for (UIndex k = 0; k < found.GetSize(); ++k) {
        // Leaves start where it is, so the text of an unclosed command is not cut out.
        if (ends[k] == GS::MaxUIndex) continue;
        // A nested command begins before start; without this test the unsigned subtraction would
        // wrap to a huge length.
        if (start < found[k].at) AppendPiece(remaining, description.GetSubstring(start, found[k].at - start));
        start = ends[k] + 1;
    }
    if (start < description.GetLength())
        AppendPiece(remaining, description.GetSubstring(start, description.GetLength() - start));
    remainingText = remaining;
    return true;
}

ParsedPropertyRules ParsePropertyRules(const GS::UniString& description)
{
    ParsedPropertyRules rules;
    if (description.IsEmpty()) return rules;
    GS::Array<ParsedPropertyCommand> commands;
    // The result can be ignored: without commands the loop does nothing and remainingText already
    // holds the description.
    ParsePropertyCommands(description, commands, rules.remainingText);
    for (const ParsedPropertyCommand& command : commands) {
        if (command.commandType == CommandKind::Sync && command.isValid) {
            rules.syncRules.Push(DescribeSyncRule(command));
            rules.hasSyncRules = true;
        } else {
            rules.otherCommands.Push(command);
            rules.hasOtherCommands = true;
        }
    }
    return rules;
}

bool GetPropertyRuleFlag(const API_PropertyDefinition& definition)
{
    PropertyCache& cache = PropertyCache::Instance();
    PropertyRuleFlag* entry = cache.propertyRuleFlags.GetPtr(definition.guid);
    if (entry == nullptr || entry->text != definition.description) {
        // The new text may have lost a command kind, so the definition is taken out of every kind
        // first; otherwise it would stay listed under the old one.
        for (auto& kind : cache.definitionsByKind) kind.value.Delete(definition.guid);
        cache.propertyRuleFlags.Delete(definition.guid);
        PropertyRuleFlag fresh;
        fresh.text = definition.description;
        fresh.rules = ParsePropertyRules(definition.description);
        cache.propertyRuleFlags.Add(definition.guid, fresh);
        // The earlier pointer was null or led to the deleted entry, so it has to be fetched again.
        entry = cache.propertyRuleFlags.GetPtr(definition.guid);
    }

    // Runs on a cache hit too, so the flag is rebuilt and the definition passed in is filed again
    // even when its text is unchanged.
    entry->hasRule = entry->rules.hasSyncRules;
    for (const SyncRuleInfo& rule : entry->rules.syncRules)
        if (rule.isValid) FileDefinition(cache.definitionsByKind, rule.commandType, definition);
    for (const ParsedPropertyCommand& command : entry->rules.otherCommands) {
        // Unclosed commands and unreadable Sync commands land in otherCommands as well; they
        // neither count as a rule nor get filed.
        if (!command.isValid) continue;
        entry->hasRule = true;
        FileDefinition(cache.definitionsByKind, command.commandType, definition);
    }
    return entry->hasRule;
}

void GetSourceTypeFromRawName(const GS::UniString& rawName, GS::UniString& kind, GS::UniString& name)
{
    // Nothing is written when no prefix matches, so the caller has to pass empty strings to get
    // empty ones back.
    for (const KindByPrefix& source : SourceKinds) {
        if (!rawName.BeginsWith(source.prefix)) continue;
        kind = source.kind;
        name = AfterPrefix(rawName, source.prefix);
        return;
    }
}

// Takes the first part between the first "{" and the next "}". "Sync_to{Property:Group/Name;
// empty}" has the first part "Property:Group/Name", which gives "Property" and "Group/Name". Both
// outputs keep their old content when nothing matches.
void GetTargetFromSyncCommand(const GS::UniString& command, GS::UniString& kind, GS::UniString& name)
{
    const UIndex open = command.FindFirst(Char::OpenBrace);
    if (open == GS::MaxUIndex) return;
    const UIndex close = command.FindFirst(Char::CloseBrace, open + 1);
    if (close == GS::MaxUIndex) return;
    GS::Array<GS::UniString> parts;
    SplitText(command.GetSubstring(open + 1, close - open - 1), Text::Semicolon, parts, true);
    if (parts.IsEmpty()) return;
    GS::UniString first = parts[0];
    first.Trim();
    static const struct {
        const char* start;
        const char* kind;
    } targets[] = {
        {"Property:", "Property"}, {"{@gdl:", "GDL"},         {"Coord:", "Coord"},
        {"Class:", "Classification"}, {"Attribute:", "Attrib"},
    };
    // The "{@gdl:" row carries its own brace because the search for "{" stopped at the command's
    // brace. The name has no "}" since the text was cut before it.
    for (const auto& target : targets) {
        const GS::UniString start(target.start);
        if (!first.BeginsWith(start)) continue;
        kind = target.kind;
        name = first.GetSubstring(start.GetLength(), first.GetLength() - start.GetLength());
        return;
    }
    if (first.BeginsWith("id") || first.BeginsWith("ID")) {
        kind = "ID";
        name = "id";
    }
}
