#include "ValueTransfer.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "API/Properties.hpp"
#include "GS/HashSet.hpp"
#include "Helpers.hpp"
#include "ParamConvert.hpp"
#include "ParamDict.hpp"

namespace {

GS::UniString TrimmedText(GS::UniString text)
{
    text.Trim(u' ');
    const auto isLineEnd = [](GS::UniChar c) { return c == u'\r' || c == u'\n'; };
    while (!text.IsEmpty() && isLineEnd(text.GetLast())) text.SetLength(text.GetLength() - 1);
    while (!text.IsEmpty() && isLineEnd(text[0])) text.Delete(0);
    return text;
}

// A value read in finer or differently rounded form must start again from its unrounded number.
void ConvertToFormat(ParamValue& value, const FormatString& format)
{
    ParamValueData& v = value.val;
    const FormatString& own = v.formatstring;
    if (own.decimals < format.decimals || (!format.useRounded && own.useRounded) || own.writeRaw != format.writeRaw)
        v.doubleValue = v.rawDoubleValue;
    v.formatstring = format;
    ConvertByFormatString(value);
}

struct QueueKeys {
    QueuedKeys* queuedHere = nullptr;
    const QueuedKeys* mayReplace = nullptr;
    QueueTrace* trace = nullptr;
};

// A later rule never replaces what an earlier one queued for the same key of the element.
void QueueFirst(const API_Guid& target, ParamValue value, ParamDictByElement& writeQueue, const QueueKeys& keys)
{
    const API_Guid elemGuid = value.fromGuid != APINULLGuid ? value.fromGuid : target;
    ParamDict* queued = writeQueue.GetPtr(elemGuid);
    if (ParamValue* present = queued != nullptr ? queued->GetPtr(value.rawName) : nullptr) {
        // A value that only holds the target never displaces one queued before it.
        if (value.holdsTarget) return;
        const GS::HashSet<GS::UniString>* replaceable =
            keys.mayReplace != nullptr ? keys.mayReplace->GetPtr(elemGuid) : nullptr;
        const bool different = !(*present == value);
        if (replaceable != nullptr && replaceable->Contains(value.rawName)) {
            if (different && keys.trace != nullptr) keys.trace->replacedDifferent = true;
            *present = std::move(value);
        } else if (different && keys.trace != nullptr) {
            keys.trace->conflicts.Add(elemGuid);
        }
        return;
    }
    if (keys.queuedHere != nullptr) (*keys.queuedHere)[elemGuid].Add(value.rawName);
    AddParamValue2ParamDictByElement(elemGuid, std::move(value), writeQueue);
}

bool ShowsDefault(const ParamValue& value)
{
    return value.property != nullptr && value.property->definition.guid == DefinitionGuid(value) && value.property->isDefault;
}

// Related lists are short: a search through the order costs less than a set beside it.
bool Listed(const GS::Array<API_Guid>& order, const API_Guid& guid)
{
    for (const API_Guid& listed : order)
        if (listed == guid) return true;
    return false;
}

GS::Array<API_Guid> TargetOrder(const WriteGroups& writeGroups, const GS::Array<API_Guid>& related)
{
    GS::Array<API_Guid> order;
    order.EnsureCapacity(related.GetSize() + writeGroups.GetSize());
    order.Append(related);
    for (const auto& group : writeGroups)
        if (group.key != APINULLGuid && !Listed(order, group.key)) order.Push(group.key);
    return order;
}

// Project information is one value for the whole project: it is queued a second time under
// the null GUID, where the first element of the run to queue it keeps it.
void QueueProjectInfo(const ParamValue& value, ParamDictByElement& writeQueue, const QueueKeys& keys)
{
    ParamValue shared = value;
    shared.fromGuid = APINULLGuid;
    QueueFirst(APINULLGuid, std::move(shared), writeQueue, keys);
}

// The keys of a group's few rules, in rule order; a key's hash is compared before its text,
// which rules' keys mostly share a long start of. The keys are the rules' own.
class KeyList {
public:
    bool Contains(std::size_t hash, const GS::UniString& key) const { return Find(hash, key) != keys_.end(); }
    void Add(std::size_t hash, const GS::UniString& key) { keys_.emplace_back(hash, &key); }
    void Delete(std::size_t hash, const GS::UniString& key)
    {
        const auto found = Find(hash, key);
        if (found != keys_.end()) keys_.erase(found);
    }
    auto begin() const { return keys_.begin(); }
    auto end() const { return keys_.end(); }

private:
    using Entry = std::pair<std::size_t, const GS::UniString*>;
    std::vector<Entry>::const_iterator Find(std::size_t hash, const GS::UniString& key) const
    {
        return std::find_if(keys_.begin(), keys_.end(),
                            [&](const Entry& e) { return e.first == hash && *e.second == key; });
    }
    std::vector<Entry> keys_;
};

void ComputeTargetWrites(const API_Guid& self, const API_Guid& target, const GS::Array<WriteData>& group,
                         const ParamDictByElement& readRequests, ParamDictByElement& writeQueue,
                         WrittenProperties& writtenProperties, const QueueKeys& keys)
{
    KeyList done;
    KeyList pendingReset;
    for (const WriteData& write : group) {
        const GS::UniString& key = write.paramTo.rawName;
        const std::size_t hash = key.Hash();
        if (done.Contains(hash, key)) continue;
        const ParamDict* targetValues = readRequests.GetPtr(write.guidTo);
        if (targetValues == nullptr) continue;
        const ParamValue* current = targetValues->GetPtr(key);
        if (current == nullptr) continue;
        const ParamDict* sourceValues =
            write.guidFrom == write.guidTo ? targetValues : readRequests.GetPtr(write.guidFrom);
        if (sourceValues == nullptr) continue;
        const ParamValue* source = sourceValues->GetPtr(write.paramFrom.rawName);
        if (source == nullptr) continue;

        ParamValue dst = *current;
        bool skip = false;
        bool equal = false;
        if (TransferParamValue(*source, dst, write.formatstring, write, skip, equal)) {
            dst.holdsTarget = false;
            const API_Guid definition = DefinitionGuid(dst);
            if (dst.fromInfo) {
                const ParamValue info = dst;
                QueueFirst(target, std::move(dst), writeQueue, keys);
                QueueProjectInfo(info, writeQueue, keys);
            } else {
                QueueFirst(target, std::move(dst), writeQueue, keys);
            }
            if (definition != APINULLGuid) writtenProperties.Put(definition, key);
            done.Add(hash, key);
            pendingReset.Delete(hash, key);
        } else if (equal && !skip) {
            // A target other elements may write too (project information, another element's
            // value) goes to the first element of the run even when it would not change it, so
            // a later element holding another value cannot take it over on every other run.
            if (dst.fromInfo) {
                QueueProjectInfo(dst, writeQueue, keys);
            } else if (target != self && self != APINULLGuid) {
                dst.holdsTarget = true;
                QueueFirst(target, std::move(dst), writeQueue, keys);
            }
            done.Add(hash, key);
            pendingReset.Delete(hash, key);
        } else if (skip && write.ignoreDefault && DefinitionGuid(dst) != APINULLGuid && !ShowsDefault(dst)) {
            if (!pendingReset.Contains(hash, key)) pendingReset.Add(hash, key);
        }
    }

    const ParamDict* targetValues = readRequests.GetPtr(target);
    for (const auto& [hash, key] : pendingReset) {
        if (done.Contains(hash, *key) || targetValues == nullptr) continue;
        const ParamValue* current = targetValues->GetPtr(*key);
        if (current == nullptr) continue;
        ParamValue reset = *current;
        reset.isValid = true;
        reset.resetToDefault = true;
        reset.holdsTarget = false;
        QueueFirst(target, std::move(reset), writeQueue, keys);
    }
}

}  // namespace

void ComputeWriteValues(const WriteGroups& writeGroups, const GS::Array<API_Guid>& related,
                        const ParamDictByElement& readRequests, ParamDictByElement& writeQueue,
                        WrittenProperties& writtenProperties, QueuedKeys* queuedHere, const QueuedKeys* mayReplace,
                        QueueTrace* trace)
{
    const QueueKeys keys{queuedHere, mayReplace, trace};
    // The element whose rules these are stands last among its related elements.
    const API_Guid self = related.IsEmpty() ? APINULLGuid : related[related.GetSize() - 1];
    for (const API_Guid& target : TargetOrder(writeGroups, related)) {
        const GS::Array<WriteData>* group = writeGroups.GetPtr(target);
        if (group == nullptr || group->IsEmpty()) continue;
        ComputeTargetWrites(self, target, *group, readRequests, writeQueue, writtenProperties, keys);
    }
}

bool TransferParamValue(const ParamValue& source, ParamValue& dst, const FormatString& format,
                        const WriteData& ignore, bool& skip, bool& equal)
{
    if (!source.isValid) {
        if (ignore.ignoreDefault) skip = true;
        return false;
    }
    if (source.fromClassification && dst.fromClassification) {
        if (source.val.guidValue == APINULLGuid || source.val.guidValue == dst.val.guidValue) return false;
        dst.val = source.val;
        dst.isValid = true;
        return true;
    }
    if (!dst.isValid && !dst.fromProperty && !dst.fromPropertyDefinition) return false;

    const FormatString* chosen = !format.isEmpty                    ? &format
                                 : !dst.val.formatstring.isEmpty    ? &dst.val.formatstring
                                 : !source.val.formatstring.isEmpty ? &source.val.formatstring
                                                                    : nullptr;
    // The read value stays as read for the other rules: only a copy takes the common format.
    std::optional<ParamValue> converted;
    if (chosen != nullptr) {
        const FormatString common = *chosen;
        ConvertToFormat(dst, common);
        converted.emplace(source);
        ConvertToFormat(*converted, common);
    }
    const ParamValue& src = converted ? *converted : source;
    if (IsValueIgnored(ignore, src)) {
        skip = true;
        return false;
    }
    if (src != dst) {
        dst.val = src.val;
        dst.isValid = true;
        return true;
    }
    if (dst.isValid) equal = true;
    return false;
}

bool IsValueIgnored(const WriteData& ignore, const ParamValue& value)
{
    const GS::UniString text = TrimmedText(value.val.uniStringValue);
    switch (value.val.type) {
        case API_PropertyBooleanValueType: break;
        case API_PropertyStringValueType:
            if (ignore.ignoreEmpty && value.val.uniStringValue.IsEmpty()) return true;
            if (ignore.ignoreTrimEmpty && text.IsEmpty()) return true;
            break;
        default:
            if ((ignore.ignoreEmpty || ignore.ignoreTrimEmpty) && nearly_equal(value.val.doubleValue, 0.0))
                return true;
            break;
    }
    if (ignore.ignorevals.IsEmpty()) return false;
    // The words are stored lower-cased, so "НЕТ", "Нет" and "нет" all ignore each other.
    const GS::UniString lower = text.ToLowerCase();
    for (const GS::UniString& pattern : ignore.ignorevals) {
        if (lower == pattern) return true;
        GS::UniString rest = pattern;
        rest.DeleteAll(u'*');
        if (pattern.BeginsWith("*")) {
            if (lower.EndsWith(rest)) return true;
        } else if (pattern.EndsWith("*") && lower.BeginsWith(rest)) {
            return true;
        }
    }
    return false;
}

void UpdateParamDictValues(const ParamDict& source, ParamDict& target)
{
    for (auto& entry : target) {
        const ParamValue* value = source.GetPtr(entry.key);
        if (value == nullptr) continue;
        // The target keeps its element and rule settings; the rest is the source's.
        ParamValue& target = entry.value;
        const API_Guid fromGuid = target.fromGuid;
        const bool toQRCode = target.toQRCode;
        const Int32 ruleNumber = target.ruleNumber;
        const bool hasRuleNumber = target.hasRuleNumber;
        target = *value;
        target.fromGuid = fromGuid;
        target.toQRCode = toQRCode;
        target.ruleNumber = ruleNumber;
        target.hasRuleNumber = hasRuleNumber;
    }
}

void UpdateParamDictByElement(const ParamDictByElement& source, ParamDictByElement& target)
{
    if (source.IsEmpty() || target.IsEmpty()) return;
    for (auto& entry : target) {
        if (const ParamDict* dict = source.GetPtr(entry.key)) UpdateParamDictValues(*dict, entry.value);
    }
}
