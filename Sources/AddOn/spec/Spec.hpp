/*
 * Declares the entry point of a specification run; the rule names, place point and result record
 * are optional pointers.
 */
#pragma once
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
class SyncSettings;

struct API_Coord;
struct SpecRunResult;

// Builds, updates and removes specification elements.
GSErrCode Spec_Run(const SyncSettings& syncSettings, const GS::Array<GS::UniString>* ruleNames = nullptr,
                   const API_Coord* placePoint = nullptr, SpecRunResult* result = nullptr);
