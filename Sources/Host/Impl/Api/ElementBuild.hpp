#pragma once
// Element records and memos written into the model: what ACAPI_Element_Create takes whole and
// ACAPI_Element_Change takes field by field, checked by the same rules.
#include "API/ElementMemo.hpp"
#include "API/ElementRecords.hpp"
#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// The fields of the type's record part that Create and Change write, by their names in the
// record (API_WallType.thickness is "thickness").
const GS::Array<GS::UniString>& BuildFieldsOf(API_ElemTypeID type);
// Whether Create builds elements of the type from the record (objects and hotspots aside).
bool IsBuiltType(API_ElemTypeID type);
// Writes one field of the record into the element.
void ApplyBuildField(const GS::UniString& field, const API_Element& from, Host::Model::Element& to);
// Checks the element's value of the field against the host's rules: NoError, APIERR_BADPARS
// or APIERR_BADINDEX (APIERR_BADID for a window's missing owner).
GSErrCode CheckBuildField(const Host::Model::Project& project, const GS::UniString& field,
                          const Host::Model::Element& element);
// Drops what the model keeps only when it differs from its default (a wall's end thickness
// and offset, vertex ids numbered in order, plain edges).
void NormaliseBuilt(Host::Model::Element& element);

// The memo's polygon (with vertex ids, edge trims and side surfaces) as the element's.
GSErrCode ApplyPolygonMemo(const Host::Model::Project& project, const API_ElementMemo& memo,
                           Host::Model::Element& element);
// A beam's segments (made as new segment elements when `segments` is empty, else written into
// them in order), schemes and cuts, as the memo mask names them.
GSErrCode ApplyBeamMemo(const Host::Model::Project& project, const API_ElementMemo& memo, UInt64 mask,
                        Host::Model::Element& beam, GS::Array<Host::Model::Element>& segments);

}  // namespace HostImpl
