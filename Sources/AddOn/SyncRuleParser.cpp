#include "SyncRuleParser.hpp"

#include "Definitions.hpp"
#include "ElementTypes.hpp"
#include "FormatStrings.hpp"
#include "Helpers.hpp"
#include "ParamConvertHost.hpp"
#include "ParamDict.hpp"
#include "ParamKeys.hpp"
#include "SyncString.hpp"

namespace {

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
        for (const GS::UniString& word : DirectionWords) {
            if (!IsAt(text, i, word)) continue;
            UIndex j = i + word.GetLength();
            while (j < length && text[j] == u' ') ++j;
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
            start = at + prefixLength;
        }
        at = text.FindFirst(RuleWord::SyncPrefix, at + prefixLength);
    }
    PushRulePiece(text, start, text.GetLength(), rules);
    return rules;
}

// The linked element a GUID rule names through the element's own link property.
bool ResolveGuidRule(GS::UniString& ruleText, const ParamDict& subGuidDict, API_Guid& linked, bool& isFromGuid)
{
    GS::UniString reference;
    GS::UniString plainRule;
    if (!SplitGuidRule(ruleText, reference, plainRule, isFromGuid)) return false;
    GS::UniString key;
    if (!GetRawNameFromShortKey(reference, key)) return false;
    const ParamValue* link = subGuidDict.GetPtr(key);
    if (link == nullptr || !link->isValid || link->val.uniStringValue.IsEmpty()) return false;
    linked = APIGuidFromString(link->val.uniStringValue);
    if (linked == APINULLGuid) return false;
    ruleText = plainRule;
    return true;
}

void AddReferencesOf(GS::UniString text, ParamDict& dict)
{
    if (text.IsEmpty() || text.Contains(Char::Quote)) return;
    AddParamsFromRuleText(text, dict, true);
}

// The values a rule's parameter is computed from, besides the parameter itself.
void AddDependencies(ParamValue& param, const API_PropertyDefinition& definition, ParamDict& dict)
{
    if (param.fromCoord && (param.rawName.Contains("north_dir") || param.rawName.Contains("_sp_")))
        AddEmptyParamToParamDict(dict, "@glob:glob_north_dir");
    if (param.fromStory && !param.val.uniStringValue.IsEmpty() && !param.hasRuleNumber)
        AddEmptyParamToParamDict(dict, param.val.uniStringValue);
    if (param.fromFile) {
        AddReferencesOf(param.val.uniStringValue, dict);
        for (const GS::UniString* key :
             {&param.columnEndText, &param.columnStartText, &param.rowEndText, &param.rowStartText})
            AddReferencesOf(*key, dict);
    }
    if (param.fromMaterial) {
        GS::UniString templ = param.val.uniStringValue;
        if (!AddParamsFromRuleText(templ, dict, true)) return;
        param.val.uniStringValue = templ;
        for (int i = 0; i < 20; ++i)
            AddEmptyParamToParamDict(dict, GS::UniString::Printf("@property:sync_name%d", i));
        if (param.allLayers) {
            AddEmptyParamToParamDict(dict, PropertyKey::BuildingMaterialTh);
            AddEmptyParamToParamDict(dict, PropertyKey::BuildingMaterialUnits);
            AddEmptyParamToParamDict(dict, PropertyKey::BuildingMaterialKzap);
        }
        return;
    }
    if (param.val.hasFormula) {
        param.type = definition.valueType;
        GS::UniString formula = param.val.uniStringValue;
        if (AddParamsFromRuleText(formula, dict, false)) param.val.uniStringValue = formula;
    }
}

bool RegisterCorrectionFlag(const API_Guid& elemGuid, const API_PropertyDefinition& definition,
                            ParamDictByElement& paramToRead)
{
    ParamValue flag;
    ConvertToParamValue(flag, definition);
    flag.rawName = "{@property:sync_correct_flag}";
    flag.fromGuid = elemGuid;
    ParamDict dict;
    dict.Add(flag.rawName, flag);
    AddParamDict2ParamDictByElement(elemGuid, dict, paramToRead);
    return true;
}

}  // namespace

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
    if (parts.GetSize() != 2) return false;
    linkReference = parts[0];
    plainRule = (isFromGuid ? RuleWord::SyncFrom : RuleWord::SyncTo) + parts[1];
    return true;
}

bool GetRawNameFromShortKey(const GS::UniString& text, GS::UniString& rawName)
{
    if (text.IsEmpty()) return false;
    GS::UniString s = text;
    if (!s.Contains(Char::OpenBrace)) s = Text::OpenBrace + s;
    if (!s.Contains(Char::CloseBrace)) s += Text::CloseBrace;
    s.SetToLowerCase();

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
        for (const auto& entry : shortPrefixes) {
            const GS::UniString shortPrefix(entry.shortPrefix);
            if (!c.BeginsWith(shortPrefix)) continue;
            prefix = entry.prefix;
            name = c.GetSubstring(shortPrefix.GetLength(), c.GetLength() - shortPrefix.GetLength());
            break;
        }
        if (prefix.IsEmpty()) {
            prefix = c.BeginsWith("symb_pos_") ? ParamPrefix::Coord : ParamPrefix::Gdl;
            name = c;
        }
    }

    GS::Array<GS::UniString> parts;
    SplitText(name, Text::Semicolon, parts, true);
    if (parts.IsEmpty()) return false;
    GS::UniString first = parts[0];
    GetFormatStringFromRawName(first);
    first.ReplaceAll(Text::EscapedSlash, Text::Slash);
    first.SetToLowerCase();
    rawName = prefix + first + Text::CloseBrace;
    return true;
}

bool ParseSyncRule(const API_Guid& elemGuid, Int32 elemType, const API_PropertyDefinition& definition,
                   GS::Array<WriteData>& syncRules, ParamDictByElement& paramToRead, bool& hasSub, bool syncOn,
                   bool correctionOn, bool classOn, const ParamDict& subGuidDict)
{
    const GS::UniString& description = definition.description;
    if (description.IsEmpty() || description.Contains(FlagName::Sync)) return false;
    if (description.Contains(FlagName::SyncCorrect))
        return RegisterCorrectionFlag(elemGuid, definition, paramToRead);
    if (!description.Contains(RuleWord::SyncPrefix) || !description.Contains(Char::OpenBrace) ||
        !description.Contains(Char::CloseBrace))
        return false;

    ParamValue property;
    ConvertToParamValue(property, definition);
    property.fromGuid = elemGuid;

    bool planned = false;
    for (GS::UniString rule : SplitRuleTexts(NormaliseRuleText(description))) {
        ParamValue param;
        SyncIgnoreList ignore;
        FormatString format;
        UInt32 direction = SyncDirection::None;
        API_Guid target = elemGuid;
        API_Guid source = elemGuid;
        Int32 type = elemType;

        if (!subGuidDict.IsEmpty() &&
            (rule.Contains(RuleWord::FromGuidOpen) || rule.Contains(RuleWord::ToGuidOpen))) {
            API_Guid linked;
            bool isFromGuid = false;
            if (!ResolveGuidRule(rule, subGuidDict, linked, isFromGuid)) continue;
            if (isFromGuid) {
                source = linked;
                type = GetElemTypeIdByGuid(linked);
                if (type == 0) continue;
            } else {
                target = linked;
                param.fromGuid = linked;
            }
        }
        if (!SyncString(type, rule, direction, param, ignore, format, syncOn, correctionOn, classOn, true)) continue;

        WriteData write;
        write.formatstring = format;
        write.ignorevals = ignore.values;
        write.ignoreEmpty = ignore.ignoreEmpty;
        write.ignoreTrimEmpty = ignore.ignoreTrimEmpty;
        write.ignoreDefault = ignore.ignoreDefault;

        ParamDict dependencies;
        AddDependencies(param, definition, dependencies);
        AddParamDict2ParamDictByElement(source, dependencies, paramToRead);

        switch (direction) {
            case SyncDirection::From:
            case SyncDirection::To: {
                if (param.fromGuid == APINULLGuid) param.fromGuid = source;
                const bool from = direction == SyncDirection::From;
                write.guidTo = target;
                write.guidFrom = source;
                write.paramFrom = from ? param : property;
                write.paramTo = from ? property : param;
                break;
            }
            case SyncDirection::ToSub:
                write.guidFrom = source;
                write.paramFrom = property;
                write.paramTo = param;
                write.toSub = true;
                hasSub = true;
                break;
            case SyncDirection::FromSub:
                write.guidTo = target;
                write.paramFrom = param;
                write.paramTo = property;
                write.fromSub = true;
                hasSub = true;
                break;
            default:
                continue;
        }
        syncRules.Push(write);
        planned = true;
    }
    return planned;
}
