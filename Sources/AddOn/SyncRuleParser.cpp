/*
 * Turns the rule text in a property definition's description into planned transfers (WriteData)
 * and the values to be read for them. ParseSyncRule is the entry: it fetches the description's
 * parsed rules from a static memo, and on a miss the text is normalised, cut into rules and read
 * one by one. What the memo holds names no element; PlanWrite adds the source and target GUIDs for
 * each element. Rules that go through a link property are kept as text and read anew each time,
 * because the linked element decides their ends and sometimes their type. The memo is emptied when
 * the language state of the property cache differs from the one it was filled under.
 */
#include "SyncRuleParser.hpp"

#include "Definitions.hpp"
#include "ElementTypes.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamConvertHost.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "PropertyCache.hpp"
#include "SyncString.hpp"

namespace {

// The length test comes first so that a word reaching past the end is a plain mismatch and not a
// read beyond the text.
bool IsAt(const GS::UniString& text, UIndex at, const GS::UniString& word)
{
    if (at + word.GetLength() > text.GetLength()) return false;
    for (UIndex k = 0; k < word.GetLength(); ++k)
        if (text[at + k] != word[k]) return false;
    return true;
}

// Longer words first, so that "from_sub {" keeps its "_sub".
const GS::UniString DirectionWords[] = {"from_GUID", "from_sub", "from", "to_GUID", "to_sub", "to"};
const GS::UniString RuleOpeners[] = {RuleWord::From,         RuleWord::To,         RuleWord::FromSub,
                                     RuleWord::ToSub,        RuleWord::FromGuidOpen, RuleWord::ToGuidOpen};

// Drops line breaks and tabs, and the blanks between a direction word and its brace. The
// breaks go first so that one inside a word or before a brace does not hide the opener.
GS::UniString NormaliseRuleText(GS::UniString text)
{
    text.DeleteAll(u'\n');
    text.DeleteAll(u'\r');
    text.DeleteAll(u'\t');
    GS::UniString out;
    const USize length = text.GetLength();
    UIndex i = 0;
    while (i < length) {
        const GS::UniChar c = text[i];
        bool opened = false;
        // "Sync_to  {" becomes "Sync_to{": the first five characters are copied singly, then "to"
        // matches, the two blanks are skipped and reading resumes after the brace. There is no
        // test for the start of a word, so "goto {" is closed up to "goto{" as well.
        for (const GS::UniString& word : DirectionWords) {
            if (!IsAt(text, i, word)) continue;
            UIndex j = i + word.GetLength();
            while (j < length && text[j] == u' ') ++j;
            // A direction word with no brace after it is ordinary text; the other words are tried
            // and then a single character is copied.
            if (j >= length || text[j] != Char::OpenBrace) continue;
            out += word;
            out += Char::OpenBrace;
            i = j + 1;
            opened = true;
            break;
        }
        if (opened) continue;
        out += c;
        ++i;
    }
    return out;
}

bool OpensRule(const GS::UniString& text, UIndex at)
{
    for (const GS::UniString& opener : RuleOpeners)
        if (IsAt(text, at, opener)) return true;
    return false;
}

// Takes the text from one cut up to the next. Pieces without an opening brace, such as prose ahead
// of the first rule or nothing at all between two cuts, are dropped.
void PushRulePiece(const GS::UniString& text, UIndex from, UIndex to, GS::Array<GS::UniString>& rules)
{
    GS::UniString piece = text.GetSubstring(from, to - from);
    piece.Trim();
    if (!piece.IsEmpty() && piece.Contains(Char::OpenBrace)) rules.Push(piece);
}

// Cut only where "Sync_" opens a rule, so a link property named "Sync_GUID ..." inside a rule
// stays part of it.
GS::Array<GS::UniString> SplitRuleTexts(const GS::UniString& text)
{
    GS::Array<GS::UniString> rules;
    const USize prefixLength = RuleWord::SyncPrefix.GetLength();
    UIndex start = 0;
    UIndex at = text.FindFirst(RuleWord::SyncPrefix);
    while (at != GS::MaxUIndex) {
        if (OpensRule(text, at + prefixLength)) {
            PushRulePiece(text, start, at, rules);
            // The next piece starts behind the prefix, so the rules are handed on without it.
            start = at + prefixLength;
        }
        // Moves on past this prefix whether or not it was a cut, so the loop advances each time.
        at = text.FindFirst(RuleWord::SyncPrefix, at + prefixLength);
    }
    // The last rule has no prefix after it to end it. In a text without any cut this offers the
    // whole of it as one piece.
    PushRulePiece(text, start, text.GetLength(), rules);
    return rules;
}

// The linked element a GUID rule names through the element's own link property.
bool ResolveGuidRule(const ValueContext& context, GS::UniString& ruleText, const ParamDict& subGuidDict,
                     API_Guid& linked, bool& isFromGuid)
{
    GS::UniString reference;
    GS::UniString plainRule;
    if (!SplitGuidRule(ruleText, reference, plainRule, isFromGuid)) return false;
    GS::UniString key;
    // The link values are stored under raw names, so the reference as written has to be turned
    // into one before the lookup.
    if (!GetRawNameFromShortKey(context, reference, key)) return false;
    const ParamValue* link = subGuidDict.GetPtr(key);
    // A missing, invalid or empty link is no error: the rule is left out for this element while
    // its other rules still apply.
    if (link == nullptr || !link->isValid || link->val.uniStringValue.IsEmpty()) return false;
    linked = APIGuidFromString(link->val.uniStringValue);
    if (linked == APINULLGuid) return false;
    // Changed only on success, so a caller that gets false still has the text it passed.
    ruleText = plainRule;
    return true;
}

// The reference is rewritten to the key it registers, so that the table reader, which takes
// only texts holding "@" for keys, finds "Property:Group/Name" and plain names too.
void AddReferencesOf(const ValueContext& context, GS::UniString& text, ParamDict& dict)
{
    if (text.IsEmpty() || text.Contains(Char::Quote)) return;
    // Works on a copy so that a text in which no parameter is found stays exactly as written.
    GS::UniString rewritten = text;
    if (AddParamsFromRuleText(context, rewritten, dict, true)) text = rewritten;
}

// The values a rule's parameter is computed from, besides the parameter itself.
void AddDependencies(const ValueContext& context, ParamValue& param, API_PropertyValueType valueType,
                     ParamDict& dict)
{
    // These coordinate values are computed against the project's north direction, which therefore
    // has to be read along with them.
    if (param.fromCoord && (param.rawName.Contains("north_dir") || param.rawName.Contains("_sp_")))
        AddEmptyParamToParamDict(context, dict, "@glob:glob_north_dir");
    // Without a rule number the text itself is the key of a value to read; with one there is
    // nothing more to register.
    if (param.fromStory && !param.val.uniStringValue.IsEmpty() && !param.hasRuleNumber)
        AddEmptyParamToParamDict(context, dict, param.val.uniStringValue);
    // The column and row limits can be references too, so each is registered and rewritten like
    // the main text.
    if (param.fromFile) {
        AddReferencesOf(context, param.val.uniStringValue, dict);
        for (GS::UniString* key : {&param.columnEndText, &param.columnStartText, &param.rowEndText, &param.rowStartText})
            AddReferencesOf(context, *key, dict);
    }
    // This branch returns before the formula step, so a material parameter does not get the
    // property's value type.
    if (param.fromMaterial) {
        GS::UniString templ = param.val.uniStringValue;
        // A template naming no parameter ends here, so neither the names nor the layer values
        // below are requested.
        if (!AddParamsFromRuleText(context, templ, dict, true)) return;
        param.val.uniStringValue = templ;
        // Requests the twenty properties from sync_name0 to sync_name19.
        for (int i = 0; i < 20; ++i)
            AddEmptyParamToParamDict(context, dict, GS::UniString::Printf("@property:sync_name%d", i));
        if (param.allLayers) {
            AddEmptyParamToParamDict(context, dict, PropertyKey::BuildingMaterialTh);
            AddEmptyParamToParamDict(context, dict, PropertyKey::BuildingMaterialUnits);
            AddEmptyParamToParamDict(context, dict, PropertyKey::BuildingMaterialKzap);
        }
        return;
    }
    if (param.val.hasFormula) {
        // The result takes the type of the property that holds the rule, which is why valueType is
        // among the inputs the memo compares.
        param.type = valueType;
        GS::UniString formula = param.val.uniStringValue;
        if (AddParamsFromRuleText(context, formula, dict, false)) param.val.uniStringValue = formula;
    }
}

// Registers the property under one fixed raw name whatever it is really called, so the flag can be
// looked up without knowing the definition. It returns true although no transfer is planned.
bool RegisterCorrectionFlag(const ValueContext& context, const API_Guid& elemGuid,
                            const API_PropertyDefinition& definition, ParamDictByElement& paramToRead)
{
    ParamValue flag;
    ConvertToParamValue(context, flag, definition);
    flag.rawName = "{@property:sync_correct_flag}";
    flag.fromGuid = elemGuid;
    ParamDict dict;
    dict.Add(flag.rawName, flag);
    AddParamDict2ParamDictByElement(elemGuid, dict, paramToRead);
    return true;
}

}  // namespace

// Takes the text by value because it cuts words out of it. The link reference and the plain rule
// are set only on success, but isFromGuid may be set even when false is returned. A text holding
// both openers counts as a "from" rule.
bool SplitGuidRule(GS::UniString ruleText, GS::UniString& linkReference, GS::UniString& plainRule, bool& isFromGuid)
{
    if (ruleText.Contains(RuleWord::FromGuidOpen)) {
        isFromGuid = true;
        ruleText.DeleteAll(RuleWord::FromGuid);
    } else if (ruleText.Contains(RuleWord::ToGuidOpen)) {
        isFromGuid = false;
        ruleText.DeleteAll(RuleWord::ToGuid);
    } else {
        return false;
    }
    GS::Array<GS::UniString> parts;
    SplitText(ruleText, Text::Semicolon, parts, true);
    // One part is the link reference and the other the rest of the rule; a text that splits into
    // any other number of parts is refused.
    if (parts.GetSize() != 2) return false;
    linkReference = parts[0];
    // Put together again as an ordinary rule, so that it can be read by the same code as one
    // without a link.
    plainRule = (isFromGuid ? RuleWord::SyncFrom : RuleWord::SyncTo) + parts[1];
    return true;
}

// Brings the ways a parameter can be written to one lower-case key. "ID" becomes "{id}" and then
// the id prefix, "id" and a closing brace; "Property:Group/Name" becomes the property prefix,
// "group/name" and a closing brace.
bool GetRawNameFromShortKey(const ValueContext& context, const GS::UniString& text, GS::UniString& rawName)
{
    if (text.IsEmpty()) return false;
    GS::UniString s = text;
    // The two braces are completed separately, since a reference cut from a GUID rule at the
    // semicolon can arrive with only one of them.
    if (!s.Contains(Char::OpenBrace)) s = Text::OpenBrace + s;
    if (!s.Contains(Char::CloseBrace)) s += Text::CloseBrace;
    s.SetToLowerCase();

    // A key already in long form is kept if its kind is known. In "{@property:sync_name0}" the
    // colon is at 10, so the 8 characters from position 2 give "property". An unknown kind falls
    // through to the short forms.
    if (s.BeginsWith(ParamPrefix::Open)) {
        const UIndex colon = s.FindFirst(u':');
        if (colon != GS::MaxUIndex) {
            const GS::UniString kind = s.GetSubstring(2, colon - 2);
            for (const GS::UniString& word : ParamKindWords()) {
                if (kind != word) continue;
                rawName = s;
                return true;
            }
        }
    }

    const UIndex open = s.FindFirst(Char::OpenBrace);
    const UIndex close = s.FindFirst(Char::CloseBrace, open + 1);
    const GS::UniString c = close == GS::MaxUIndex ? GS::UniString() : s.GetSubstring(open + 1, close - open - 1);
    GS::UniString prefix;
    GS::UniString name;
    // The one short name without a colon, so the table below cannot cover it.
    if (c == "id") {
        prefix = ParamPrefix::Id;
        name = "id";
    } else {
        static const struct {
            const char* shortPrefix;
            const GS::UniString& prefix;
        } shortPrefixes[] = {
            {"property:", ParamPrefix::Property}, {"coord:", ParamPrefix::Coord},
            {"morph:", ParamPrefix::Morph},       {"info:", ParamPrefix::Info},
            {"ifc:", ParamPrefix::Ifc},           {"glob:", ParamPrefix::Glob},
            {"class:", ParamPrefix::Class},       {"attribute:", ParamPrefix::Attrib},
            {"attrib:", ParamPrefix::Attrib},     {"element:", ParamPrefix::Element},
            {"mep:", ParamPrefix::Mep},           {"file:", ParamPrefix::File},
            {"listdata:", ParamPrefix::Listdata}, {"description:", ParamPrefix::Gdl},
            {"desc:", ParamPrefix::Gdl},          {"story:", ParamPrefix::Story},
        };
        // Each entry ends in its colon and none begins another, so at most one fits and their
        // order does not matter. Some prefixes have two spellings, as "description:" and "desc:"
        // do.
        for (const auto& entry : shortPrefixes) {
            const GS::UniString shortPrefix(entry.shortPrefix);
            if (!c.BeginsWith(shortPrefix)) continue;
            prefix = entry.prefix;
            name = c.GetSubstring(shortPrefix.GetLength(), c.GetLength() - shortPrefix.GetLength());
            break;
        }
        // A name with no known prefix counts as a library part parameter, except for symb_pos_
        // names, which are coordinates. An unknown prefix is not refused: it stays in the name,
        // colon included.
        if (prefix.IsEmpty()) {
            prefix = c.BeginsWith("symb_pos_") ? ParamPrefix::Coord : ParamPrefix::Gdl;
            name = c;
        }
    }

    GS::Array<GS::UniString> parts;
    SplitText(name, Text::Semicolon, parts, true);
    if (parts.IsEmpty()) return false;
    // Only what stands before the first semicolon names the parameter; the rest is left out of the
    // key.
    GS::UniString first = parts[0];
    GetFormatStringFromRawName(context, first);
    first.ReplaceAll(Text::EscapedSlash, Text::Slash);
    first.SetToLowerCase();
    rawName = prefix + first + Text::CloseBrace;
    return true;
}

namespace {

// One rule of a description as any element with the same inputs reads it. A GUID rule keeps
// only its text: its link names a different element for each element.
struct ParsedRule {
    bool isGuidRule = false;
    // Filled for GUID rules only; for the others the fields below hold the result.
    GS::UniString text;
    UInt32 direction = SyncDirection::None;
    // A null fromGuid in it stands for the source element, which PlanWrite fills in.
    ParamValue param;
    SyncIgnoreList ignore;
    FormatString format;
    ParamDict dependencies;
};

// The rules of one description with the element-independent inputs they were read with.
struct ParsedDescription {
    // The struct serves twice: without rules as the inputs of a lookup, and with them as the
    // stored entry. The inputs must be everything besides the text and the language that can alter
    // the reading.
    Int32 elemType = 0;
    API_PropertyValueType valueType = API_PropertyUndefinedValueType;
    bool syncOn = false;
    bool correctionOn = false;
    bool classOn = false;
    // Decides whether GUID rules are kept as text or read like any other, so the two cases need
    // separate entries.
    bool hasLinks = false;
    GS::Array<ParsedRule> rules;

    bool Matches(const ParsedDescription& other) const
    {
        return elemType == other.elemType && valueType == other.valueType && syncOn == other.syncOn &&
               correctionOn == other.correctionOn && classOn == other.classOn && hasLinks == other.hasLinks;
    }
};

// Reading a rule depends on the localised texts besides its inputs, so the memo is kept for
// the language it was filled under; a cache reset or another language empties it.
struct RuleMemo {
    // One text can have several entries, as the same definition is read for different element
    // types or switches.
    GS::HashTable<GS::UniString, GS::Array<ParsedDescription>> byDescription;
    bool languageRead = false;
    Int32 languageOffset = 0;
};

// Bounds the memory of callers that never clear it, such as element events between runs.
constexpr USize MaxMemoDescriptions = 4096;

RuleMemo& Memo()
{
    static RuleMemo memo;
    return memo;
}

bool IsGuidRule(const GS::UniString& text)
{
    return text.Contains(RuleWord::FromGuidOpen) || text.Contains(RuleWord::ToGuidOpen);
}

// The type is passed apart from the inputs because a "from" GUID rule is read for the type of the
// linked element, not for that of the element holding the rule.
bool ReadRule(const ValueContext& context, Int32 type, const GS::UniString& text, const ParsedDescription& inputs,
              ParsedRule& rule)
{
    if (!SyncString(context, type, text, rule.direction, rule.param, rule.ignore, rule.format, inputs.syncOn,
                    inputs.correctionOn, inputs.classOn, true))
        return false;
    AddDependencies(context, rule.param, inputs.valueType, rule.dependencies);
    return true;
}

void ParseDescription(const ValueContext& context, const GS::UniString& description, ParsedDescription& parsed)
{
    for (const GS::UniString& text : SplitRuleTexts(NormaliseRuleText(description))) {
        ParsedRule rule;
        if (parsed.hasLinks && IsGuidRule(text)) {
            rule.isGuidRule = true;
            rule.text = text;
        } else if (!ReadRule(context, parsed.elemType, text, parsed, rule)) {
            // One unreadable rule does not cost the description its others. A description left
            // with no rule is remembered as well and not parsed again.
            continue;
        }
        parsed.rules.Push(std::move(rule));
    }
}

// The reference points into the memo. It holds until the next call, which may empty the memo or
// grow the list, or until ClearSyncRuleCache, so it must not be kept.
const ParsedDescription& ParsedRules(const ValueContext& context, const GS::UniString& description,
                                     const ParsedDescription& inputs)
{
    RuleMemo& memo = Memo();
    const PropertyCache& cache = PropertyCache::Instance();
    // Checked before the lookup, so at 4096 descriptions everything is dropped, even an entry that
    // would have matched. Variants of one description count once.
    if (memo.languageRead != cache.languageRead || memo.languageOffset != cache.languageOffset ||
        memo.byDescription.GetSize() >= MaxMemoDescriptions)
        memo.byDescription.Clear();

    if (const GS::Array<ParsedDescription>* variants = memo.byDescription.GetPtr(description))
        for (const ParsedDescription& parsed : *variants)
            if (parsed.Matches(inputs)) return parsed;

    // Starts from the inputs, so the new entry will match the same inputs next time.
    ParsedDescription parsed = inputs;
    ParseDescription(context, description, parsed);
    // Reading may have read the language; what was read before did not depend on it.
    memo.languageRead = cache.languageRead;
    memo.languageOffset = cache.languageOffset;
    if (!memo.byDescription.ContainsKey(description))
        memo.byDescription.Add(description, GS::Array<ParsedDescription>());
    GS::Array<ParsedDescription>& variants = memo.byDescription.Get(description);
    variants.Push(std::move(parsed));
    return variants.GetLast();
}

// A GUID rule read for the element its link names; source and target are set to the ends.
bool ReadGuidRule(const ValueContext& context, GS::UniString text, const ParsedDescription& inputs,
                  const ParamDict& subGuidDict, ParsedRule& rule, API_Guid& source, API_Guid& target)
{
    // The text came by value because resolving the link rewrites it, while the memo's copy must
    // keep the link for the next element. The caller sets source and target to the element itself,
    // and only one of them is replaced here.
    API_Guid linked;
    bool isFromGuid = false;
    if (!ResolveGuidRule(context, text, subGuidDict, linked, isFromGuid)) return false;
    Int32 type = inputs.elemType;
    if (isFromGuid) {
        source = linked;
        // The value is read from the linked element, so the rule is read for its type; if that
        // cannot be told, the rule is left out.
        type = GetElemTypeIdByGuid(linked);
        if (type == 0) return false;
    } else {
        target = linked;
        // PlanWrite fills a null fromGuid with the source, but in a "to" rule the parameter
        // belongs to the target.
        rule.param.fromGuid = linked;
    }
    return ReadRule(context, type, text, inputs, rule);
}

// Registers what the rule reads and plans its transfer between the element's property and
// the rule's parameter.
bool PlanWrite(const ParsedRule& rule, const ParamValue& property, const API_Guid& source, const API_Guid& target,
               GS::Array<WriteData>& syncRules, ParamDictByElement& paramToRead, bool& hasSub)
{
    // Whatever the value is computed from belongs to the element it is read from, so a linked
    // source gets these requests in place of the rule's owner.
    AddParamDict2ParamDictByElement(source, rule.dependencies, paramToRead);

    WriteData write;
    write.formatstring = rule.format;
    write.ignorevals = rule.ignore.values;
    write.ignoreEmpty = rule.ignore.ignoreEmpty;
    write.ignoreTrimEmpty = rule.ignore.ignoreTrimEmpty;
    write.ignoreDefault = rule.ignore.ignoreDefault;
    switch (rule.direction) {
        case SyncDirection::From:
        case SyncDirection::To: {
            // Copied because the rule sits in the memo and is shared; the GUID set next applies to
            // this element alone.
            ParamValue param = rule.param;
            if (param.fromGuid == APINULLGuid) param.fromGuid = source;
            write.guidTo = target;
            write.guidFrom = source;
            if (rule.direction == SyncDirection::From) {
                write.paramFrom = std::move(param);
                write.paramTo = property;
            } else {
                write.paramFrom = property;
                write.paramTo = std::move(param);
            }
            break;
        }
        // The target stays open: toSub marks the record for GroupWriteData, which is given the
        // related elements, and hasSub tells the caller that this binding depends on them.
        case SyncDirection::ToSub:
            write.guidFrom = source;
            write.paramFrom = property;
            write.paramTo = rule.param;
            write.toSub = true;
            hasSub = true;
            break;
        // The mirror case: the property's element is the target and the source stays open until
        // the related elements are known.
        case SyncDirection::FromSub:
            write.guidTo = target;
            write.paramFrom = rule.param;
            write.paramTo = property;
            write.fromSub = true;
            hasSub = true;
            break;
        default:
            return false;
    }
    syncRules.Push(std::move(write));
    return true;
}

}  // namespace

// Must not be called while a reference returned by ParsedRules is in use.
void ClearSyncRuleCache() { Memo().byDescription.Clear(); }

// True means that a transfer was planned or a correction flag registered, so it does not show by
// itself that syncRules has grown.
bool ParseSyncRule(const API_Guid& elemGuid, Int32 elemType, const API_PropertyDefinition& definition,
                   GS::Array<WriteData>& syncRules, ParamDictByElement& paramToRead, bool& hasSub, bool syncOn,
                   bool correctionOn, bool classOn, const ParamDict& subGuidDict)
{
    const GS::UniString& description = definition.description;
    if (description.IsEmpty() || description.Contains(FlagName::Sync)) return false;
    const ValueContext context = GetPropertyValueContext();
    // Tested before the rule syntax below, as a flag's description need not contain a rule.
    if (description.Contains(FlagName::SyncCorrect))
        return RegisterCorrectionFlag(context, elemGuid, definition, paramToRead);
    if (!description.Contains(RuleWord::SyncPrefix) || !description.Contains(Char::OpenBrace) ||
        !description.Contains(Char::CloseBrace))
        return false;

    // Converted once per definition and copied into each of its transfers, as one end of every
    // rule is this property.
    ParamValue property;
    ConvertToParamValue(context, property, definition);
    property.fromGuid = elemGuid;

    ParsedDescription inputs;
    inputs.elemType = elemType;
    inputs.valueType = definition.valueType;
    inputs.syncOn = syncOn;
    inputs.correctionOn = correctionOn;
    inputs.classOn = classOn;
    inputs.hasLinks = !subGuidDict.IsEmpty();
    // Stays valid through the loop because reading a GUID rule goes straight to ReadRule and
    // leaves the memo alone.
    const ParsedDescription& parsed = ParsedRules(context, description, inputs);

    bool planned = false;
    for (const ParsedRule& rule : parsed.rules) {
        if (!rule.isGuidRule) {
            // PlanWrite stands before the "||" on purpose: the other way round, the first planned
            // rule would stop the later ones from being planned at all.
            planned = PlanWrite(rule, property, elemGuid, elemGuid, syncRules, paramToRead, hasSub) || planned;
            continue;
        }
        ParsedRule linkedRule;
        // Both ends start as the element itself, and the link then replaces one: the source in a
        // "from" rule, the target in a "to" rule.
        API_Guid source = elemGuid;
        API_Guid target = elemGuid;
        if (!ReadGuidRule(context, rule.text, inputs, subGuidDict, linkedRule, source, target)) continue;
        planned = PlanWrite(linkedRule, property, source, target, syncRules, paramToRead, hasSub) || planned;
    }
    return planned;
}
