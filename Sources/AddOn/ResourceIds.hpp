#pragma once
// The add-on's resource ids: its string lists, their items and its dialogs
// (Sources/AddOnResources, docs/string-lists.md).
#include "GS/Types.hpp"

namespace ResId {

// A list is read by its Russian id; the English list is numbered this much higher.
constexpr Int32 EnglishListOffset = 1000;

constexpr GSResID AddOnInfo = 32000;
constexpr GSResID Menu = 32500;
constexpr GSResID MessageList = 32501;
constexpr GSResID Prompts = 32502;

constexpr short RoomBookStartDialog = 32582;
constexpr short RuleSelectDialog = 32590;
constexpr short OtherDbDialog = 32593;

}  // namespace ResId

// Items of the add-on info list.
namespace AddOnInfoItem {
constexpr Int32 Name = 1;
constexpr Int32 Description = 2;
}  // namespace AddOnInfoItem

// Item 1 of the prompt list is its title; the texts of menu items 1–18 follow it.
constexpr Int32 PromptItemOfMenuItem(Int32 menuItem) { return menuItem + 1; }

// Items of the message list.
namespace MessageItem {
constexpr Int32 True = 4;
constexpr Int32 False = 5;

// The host's Russian names of building-material properties, whatever the language.
constexpr Int32 MaterialName = 8;
constexpr Int32 MaterialDescription = 9;
constexpr Int32 MaterialDensity = 10;
constexpr Int32 MaterialManufacturer = 11;
constexpr Int32 MaterialThickness = 12;
constexpr Int32 MaterialCutFill = 16;

constexpr Int32 UnitLetterMetre = 17;
constexpr Int32 UnitLetterDeci = 18;
constexpr Int32 UnitLetterCenti = 19;

// Always read from the Russian list; the English one holds the same text.
constexpr Int32 ReportPrefix = 49;

constexpr Int32 UnitAreaRu = 53;
constexpr Int32 UnitAreaRuSymbol = 54;
constexpr Int32 UnitVolumeRu = 55;
constexpr Int32 UnitVolumeRuSymbol = 56;
constexpr Int32 UnitLengthRu = 57;
constexpr Int32 UnitNoSpecifyRu = 58;
constexpr Int32 UnitAreaEn = 59;
constexpr Int32 UnitAreaEnSymbol = 60;
constexpr Int32 UnitVolumeEn = 61;
constexpr Int32 UnitVolumeEnSymbol = 62;
constexpr Int32 UnitLengthEn = 63;
constexpr Int32 UnitNoSpecifyEn = 64;

// Structure words of material layers.
constexpr Int32 StructureCore = 100;
constexpr Int32 StructureFinish = 101;
constexpr Int32 StructureOther = 102;

// Words in a zone's finish types: no type at all, and the type of the ceiling or floor.
constexpr Int32 FinishTypeNotSet = 103;
constexpr Int32 FinishTypeByType = 104;

// The other-database dialog.
constexpr Int32 OtherDbTitle = 41;
constexpr Int32 OtherDbClose = 83;
constexpr Int32 OtherDbShow = 84;
constexpr Int32 OtherDbNameHeader = 85;
constexpr Int32 OtherDbCountHeader = 86;
constexpr Int32 OtherDbShowIn3D = 87;

// The report line of rules that feed each other in a cycle; the rule follows it.
constexpr Int32 RulesCycle = 108;
}  // namespace MessageItem
