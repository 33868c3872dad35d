#pragma once
// Creating the specification elements of a run's new rows, laying them out and grouping them,
// and removing the placed elements no row needs any more.
#include "API/APIGuid.hpp"
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/Types.hpp"
#include "GS/UniString.hpp"
#include "ParamValue.hpp"
#include "spec/SpecRecords.hpp"

struct SpecRunResult;

// 0, or APIERR_GENERAL when a result is given and a creation failed. Must run inside an
// undoable command; the values of the new elements are queued in writeSet.
GSErrCode SpecElements_Create(const GS::Array<SpecRowTable>& createTables, const ParamDict& writeDict,
                              ParamDictByElement& writeSet, double x, double y, SpecRunResult* result,
                              GS::Array<UInt32>* counts);
// Deletes the obsolete elements, then writes the whole write set; the delete's code.
GSErrCode SpecElements_RemoveObsolete(const GS::Array<API_Guid>& toDelete, ParamDictByElement& writeSet,
                                      SpecRunResult* result);
// The values to write into a row's element: markers first, then the output slots.
void SpecRow_CollectWrites(const Spec::Element& row, const ParamDict& writeDict, ParamDict& out);
// The layout steps of the place element; true when rows stack in one column.
bool SpecPlace_RowStep(const API_Element& element, const API_ElementMemo& memo, double& xStep, double& yStep);

void SpecDump_AddProperties(const ParamDict& values, Spec::SpecElementDump& dump);
void SpecDump_AddGdlParam(const API_AddParType& param, Spec::SpecElementDump& dump);
GS::UniString ParamValue_ToDumpText(const ParamValue& value);
