#pragma once
// Module entry points, keep-in-memory, the application record, the report window, highlight.
#include "GS/Types.hpp"
#include "GS/UniString.hpp"

enum API_AddonType {
    APIAddon_DontRegister = 0,
    APIAddon_Unknown = 1,
    APIAddon_Normal = 2,
    APIAddon_Preload = 3,
};

struct API_AddOnInfo {
    GS::UniString name;
    GS::UniString description;
};

struct API_EnvirParams {
    API_AddOnInfo addOnInfo;
};

// The four functions an add-on module exports under these names (C linkage).
extern "C" {
API_AddonType CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface(void);
GSErrCode Initialize(void);
GSErrCode FreeData(void);
}

struct API_ServerApplicationInfo {
    GS::UniString language;  // "RUS", "INT", ...
    Int32 mainVersion = 28;
};

// Project identity: a never-saved project is untitled.
struct API_ProjectInfo {
    bool untitled = true;
    bool teamwork = false;
    short userId = 0;  // my Teamwork member id
    GS::UniString projectName;
    GS::UniString projectPath;
};

GSErrCode ACAPI_KeepInMemory(bool keepIt);
GSErrCode ACAPI_AddOnIdentifier_Application(API_ServerApplicationInfo* info);
GSErrCode ACAPI_ProjectOperation_Project(API_ProjectInfo* info);

// Writes text to the report window; with withDial the host also shows it in an alert.
GSErrCode ACAPI_WriteReport(const GS::UniString& text, bool withDial);

GSErrCode ACAPI_UserInput_ClearElementHighlight();

// The host's clock: milliseconds for the C runtime's clock(), nanoseconds for the steady clock.
Int64 ACAPI_GetClockMilliseconds();
Int64 ACAPI_GetSteadyClockNanoseconds();
