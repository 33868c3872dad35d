#pragma once
// Elements by their owner and groups by their elements, so that asking for a wall's openings or an
// element's group does not scan the project.
#include <vector>

#include "API/APIGuid.hpp"
#include "GS/Array.hpp"
#include "ProjectModel.hpp"

namespace HostImpl {

// Loads, resets, undo, rollbacks and user edits call this, and so must any call that creates or
// deletes elements or changes an owner; the index is built again on its next use. Ordinary
// writes leave owners alone and do not, so a sync run's writes never rebuild it.
void NoteProjectChange();

// An element just appended to the element table: a current index takes it in place instead of
// being built again, so that drawing many elements one by one stays linear.
void NoteElementAdded(const Host::Model::Project& project, const API_Guid& guid);

// The elements whose owner is the element, in the element table's order.
const GS::Array<API_Guid>& OwnedElements(const Host::Model::Project& project, const API_Guid& owner);

// The group with the GUID; nullptr when there is none.
const Host::Model::ElementGroup* FindGroupOf(const Host::Model::Project& project, const API_Guid& group);

// The groups holding the element, as places in Project::groups, oldest first.
const std::vector<UIndex>& GroupsHolding(const Host::Model::Project& project, const API_Guid& element);

// A group just appended to Project::groups: a current index takes it in place.
void NoteGroupAdded(const Host::Model::Project& project);

// Takes a deleted element out of every group holding it.
void Ungroup(Host::Model::Project& project, const API_Guid& element);

}  // namespace HostImpl
