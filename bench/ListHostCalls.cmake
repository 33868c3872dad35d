# Writes OUTPUT, a C++ list of every call name the host layer counts (HostImpl::EnterHostCall),
# taken from the host's sources under SOURCE, so that no counted call is left out of the
# benchmarks' totals. Sub-counts ("ACAPI_Element_Tool/GRUP") are left out: their calls are
# counted under their own name too. The file is rewritten only when the list changes.
file(GLOB_RECURSE sources ${SOURCE}/*.cpp)
set(names "")
foreach(source IN LISTS sources)
    file(STRINGS ${source} lines REGEX "\"(ACAPI|GS::|HatchObject)[A-Za-z0-9_:]*\"")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "\"(ACAPI|GS::|HatchObject)[A-Za-z0-9_:]*\"" found "${line}")
        list(APPEND names ${found})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
string(JOIN ",\n" text ${names})
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${text},\n" @ONLY)
