#pragma once
// A test of the add-on's own functions: a fresh host holding the add-on's string lists and a
// fresh property cache before and after each test.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "API/Properties.hpp"
#include "API/Undo.hpp"
#include "AddOnResources.hpp"
#include "HostTest.hpp"
#include "MEPv1.hpp"
#include "ParamKeys.hpp"
#include "ParamValue.hpp"
#include "PropertyCache.hpp"
#include "SyncMemo.hpp"

namespace TestHost {

// An empty request as the rule parser leaves it: key, name and source flags, nothing read.
inline ParamValue Request(const char* key, const char* name = nullptr)
{
    ParamValue value;
    value.rawName = key;
    value.name = name != nullptr ? name : key;
    SetParamValueSourceFromKey(value);
    return value;
}

// A dictionary of empty requests.
// How often part stands in text, overlapping matches included.
inline size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

inline ParamDict Dict(std::initializer_list<const char*> keys)
{
    ParamDict dict;
    for (const char* key : keys) dict.Add(key, Request(key));
    return dict;
}

class AddOnTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        PropertyCache::Instance() = PropertyCache();
        SyncMemo::SetEnabled(true);  // clears it too
        // The MEP caches outlive a project, and test projects reuse one another's GUIDs.
        MEPv1::ClearCache();
        std::string error;
        ASSERT_TRUE(LoadAddOnResources(&error)) << error;
    }

    void TearDown() override
    {
        HostTest::TearDown();
        PropertyCache::Instance() = PropertyCache();
        MEPv1::ClearCache();
    }

    // Loads the project and refreshes the property cache as a menu command does, with an empty
    // report afterwards.
    static void LoadAndRefresh(const std::string& json)
    {
        LoadText(json);
        UpdatePropertyCache();
        Host::ClearReport();
    }

    // The element's property definition of that name; a failure and a default record when it
    // has none.
    static API_PropertyDefinition DefinitionOf(const char* elemId, const char* name)
    {
        const API_PropertyDefinition* found = nullptr;
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Element_GetPropertyDefinitions(Id(elemId), API_PropertyDefinitionFilter_All, definitions);
        for (const API_PropertyDefinition& definition : definitions)
            if (definition.name == name) found = &definition;
        if (found != nullptr) return *found;
        ADD_FAILURE() << "no property " << name << " on " << elemId;
        return {};
    }

    // The element's own value of the property definition of that name as text (reals with
    // two decimals); "-" when the element has none, "?" when no definition has the name.
    static std::string PropertyText(const char* elemId, const char* name)
    {
        const API_Guid elem = Id(elemId);
        GS::Array<API_PropertyDefinition> definitions;
        ACAPI_Element_GetPropertyDefinitions(elem, API_PropertyDefinitionFilter_All, definitions);
        for (const API_PropertyDefinition& definition : definitions) {
            if (definition.name != name) continue;
            API_Property property;
            if (ACAPI_Element_GetPropertyValue(elem, definition.guid, property) != NoError || property.isDefault)
                return "-";
            const API_Variant& v = property.value.singleVariant.variant;
            if (v.type == API_PropertyRealValueType) return std::to_string(v.doubleValue).substr(0, 4);
            return v.uniStringValue.ToUtf8();
        }
        return "?";
    }

    // The way another add-on or the user's property dialog changes a text value: one undo step,
    // and the element's stamp moves.
    static void SetValue(const char* elemId, const char* name, const char* text)
    {
        API_Property property;
        property.definition = DefinitionOf(elemId, name);
        property.isDefault = false;
        property.status = API_Property_HasValue;
        property.value.variantStatus = API_VariantStatusNormal;
        property.value.singleVariant.variant.type = API_PropertyStringValueType;
        property.value.singleVariant.variant.uniStringValue = text;
        const API_Guid elem = Id(elemId);
        ASSERT_EQ(ACAPI_CallUndoableCommand(
                      "Edit", [&]() -> GSErrCode { return ACAPI_Element_SetProperties(elem, {property}); }),
                  NoError);
    }
};

}  // namespace TestHost
