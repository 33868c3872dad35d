/*
 * Defines the failure codes that calls of the host API return, as compile-time constants that
 * callers compare a GSErrCode result with. Each one passes its 32-bit pattern through a single
 * conversion helper.
 */
#pragma once
// The host's error codes the add-on meets. 0 is success.
#include "GS/Types.hpp"

// The explicit cast is needed because the patterns have the top bit set: in a signed 32-bit
// GSErrCode, 0x81060001 becomes -2130313215. Test for failure with != 0, not > 0.
constexpr GSErrCode Err(UInt32 code) { return static_cast<GSErrCode>(code); }

constexpr GSErrCode APIERR_GENERAL = Err(0x81060001);
constexpr GSErrCode APIERR_MEMFULL = Err(0x81060002);
constexpr GSErrCode APIERR_CANCEL = Err(0x81060003);
constexpr GSErrCode APIERR_BADID = Err(0x81060065);
constexpr GSErrCode APIERR_BADINDEX = Err(0x81060066);
// Has two opposite meanings for favourites: ACAPI_Favorite_Get gives it when the name is missing,
// ACAPI_Favorite_Create when it is already used.
constexpr GSErrCode APIERR_BADNAME = Err(0x81060067);
constexpr GSErrCode APIERR_BADPARS = Err(0x81060068);
constexpr GSErrCode APIERR_BADPOLY = Err(0x81060069);
constexpr GSErrCode APIERR_BADDATABASE = Err(0x8106006A);
constexpr GSErrCode APIERR_BADWINDOW = Err(0x8106006B);
constexpr GSErrCode APIERR_BADKEYCODE = Err(0x8106006C);
constexpr GSErrCode APIERR_BADPLATFORMSIGN = Err(0x8106006D);
constexpr GSErrCode APIERR_BADPLANE = Err(0x8106006E);
constexpr GSErrCode APIERR_BADUSERID = Err(0x8106006F);
constexpr GSErrCode APIERR_BADVALUE = Err(0x81060070);
constexpr GSErrCode APIERR_BADELEMENTTYPE = Err(0x81060071);
constexpr GSErrCode APIERR_IRREGULARPOLY = Err(0x81060072);
constexpr GSErrCode APIERR_BADEXPRESSION = Err(0x81060073);
constexpr GSErrCode APIERR_BADGUID = Err(0x81060074);
constexpr GSErrCode APIERR_NOSEL = Err(0x810600CE);
// One hotlinked element makes 'ULCK' refuse the whole list with this.
constexpr GSErrCode APIERR_NOTEDITABLE = Err(0x810600CF);
constexpr GSErrCode APIERR_DELETED = Err(0x810600D0);
constexpr GSErrCode APIERR_LINKEXIST = Err(0x810600DE);  // the element already has an observer
constexpr GSErrCode APIERR_LAYER_LOCKED = Err(0x8106012F);
constexpr GSErrCode APIERR_LAYER_HIDDEN = Err(0x81060130);
constexpr GSErrCode APIERR_REFUSEDCMD = Err(0x81060385);
constexpr GSErrCode APIERR_REFUSEDPAR = Err(0x81060386);
constexpr GSErrCode APIERR_NOTSUPPORTED = Err(0x81060387);
constexpr GSErrCode APIERR_NOTSUBJECT = Err(0x81060388);
constexpr GSErrCode APIERR_BADINPUT = Err(0x81060389);
constexpr GSErrCode APIERR_NEEDSUNDOSCOPE = Err(0x8106038A);
constexpr GSErrCode APIERR_MISSINGCODE = Err(0x8106038B);
constexpr GSErrCode APIERR_READONLY = Err(0x8106038C);
// Listed last, though these three values fall between 0x81060130 and 0x81060385; search the whole
// list before adding a code.
constexpr GSErrCode APIERR_NOTMINE = Err(0x81060191);
constexpr GSErrCode APIERR_NOACCESSRIGHT = Err(0x81060192);
constexpr GSErrCode APIERR_NOTINTEAMWORK = Err(0x81060193);
