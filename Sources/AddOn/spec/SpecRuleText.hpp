#pragma once
// The "Spec_rule{…}" language: the normaliser that brings a description into marker form, the
// parser of its body (favourite, groups, output schema) and the registration of each distinct
// body once per run.
#include "API/APIGuid.hpp"
#include "API/Properties.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "spec/SpecRecords.hpp"

GS::UniString SpecRule_NormalizeText(const GS::UniString& description);
// A fresh rule from a normalised text; errors clear is_valid and set parse_error.
Spec::SpecRule SpecRule_Parse(const GS::UniString& normalised);
// The part before the summary marker; adds the accepted groups (error 1 or 2).
bool SpecRule_ParseGroups(const GS::UniString& groupPart, Spec::SpecRule& rule);
// The part after the summary marker: output keys, sum keys, rounding step (error 3 or 8).
bool SpecRule_ParseOutputSchema(const GS::UniString& summaryPart, Spec::SpecRule& rule);
GS::UniString SpecParseError_Text(Int32 code);
// The definition's rule as registration parses it: cut after the first "}"; a valid rule is named
// by the property's full name and keeps the definition.
Spec::SpecRule SpecRule_ParseDefinition(const API_PropertyDefinition& definition);
// Parses the definition's rule once per table and lists the element (the null GUID: none).
void SpecRule_Register(const API_PropertyDefinition& definition, const API_Guid& elemGuid, SpecRuleTable& table);
