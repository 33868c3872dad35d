#include "ProjectFileUnits.hpp"

#include "JsonInput.hpp"

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace Host {
namespace ProjectFileUnits {

namespace {

using Json = rapidjson::Value;

const char* const Keys[] = {"lengthDecimals", "areaDecimals", "volumeDecimals", "angleDecimals",
                            "useDisplayedValues"};
// Decimal places the host's units dialog offers.
constexpr int MaxDecimals = 8;

std::string Member(const std::string& parent, const char* key) { return parent + "." + key; }

const Json* Find(const Json& object, const char* key)
{
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

Int16 GetDecimals(const Json& object, const std::string& path, const char* key, Int16 fallback, FailFunction fail)
{
    const Json* v = Find(object, key);
    if (v == nullptr) return fallback;
    const std::string p = Member(path, key);
    if (!v->IsInt()) fail(p, "expected an integer");
    const int n = v->GetInt();
    if (n < 0 || n > MaxDecimals) fail(p, "integer " + std::to_string(n) + " out of range 0-8");
    return static_cast<Int16>(n);
}

}  // namespace

void ReadUnits(const Json& root, Model::Project& project, FailFunction fail)
{
    const Json* v = Find(root, "units");
    if (v == nullptr) return;
    const std::string path = "$.units";
    if (!v->IsObject()) fail(path, "expected an object");
    std::unordered_set<std::string> seen;
    for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) {
        const std::string key(m->name.GetString(), m->name.GetStringLength());
        if (!seen.insert(key).second) fail(JsonMemberPath(path, key), "duplicate key");
        if (std::none_of(std::begin(Keys), std::end(Keys), [&](const char* k) { return key == k; }))
            fail(JsonMemberPath(path, key), "unknown key");
    }
    Model::UnitPreferences& units = project.units;
    const Model::UnitPreferences defaults;
    units.lengthDecimals = GetDecimals(*v, path, "lengthDecimals", defaults.lengthDecimals, fail);
    units.areaDecimals = GetDecimals(*v, path, "areaDecimals", defaults.areaDecimals, fail);
    units.volumeDecimals = GetDecimals(*v, path, "volumeDecimals", defaults.volumeDecimals, fail);
    units.angleDecimals = GetDecimals(*v, path, "angleDecimals", defaults.angleDecimals, fail);
    if (const Json* b = Find(*v, "useDisplayedValues")) {
        if (!b->IsBool()) fail(Member(path, "useDisplayedValues"), "expected true or false");
        units.useDisplayedValues = b->GetBool();
    }
}

void WriteUnits(Writer& w, const Model::Project& project)
{
    const Model::UnitPreferences& units = project.units;
    if (units == Model::UnitPreferences()) return;
    w.Key("units");
    w.StartObject();
    w.Key("lengthDecimals");
    w.Int(units.lengthDecimals);
    w.Key("areaDecimals");
    w.Int(units.areaDecimals);
    w.Key("volumeDecimals");
    w.Int(units.volumeDecimals);
    w.Key("angleDecimals");
    w.Int(units.angleDecimals);
    w.Key("useDisplayedValues");
    w.Bool(units.useDisplayedValues);
    w.EndObject();
}

}  // namespace ProjectFileUnits
}  // namespace Host
