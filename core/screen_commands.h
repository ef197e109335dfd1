// The screen-manager command strings that the shared steps send. Each
// program's own commands stand in its profile.
#pragma once
#include <string_view>

namespace quillory::screens {

inline constexpr std::string_view LoadLibrary = "~X:L=QLRY/";
inline constexpr std::string_view SaveScreen = "~X:B=#1/";
inline constexpr std::string_view RestoreScreen = "~X:S=#1/";
inline constexpr std::string_view LeavingBox =
    "~X:S=350A,(14,49),(17,80),(10,25)/";  // with a line end
inline constexpr std::string_view StockConfirmation = "~X:S=MISC,(9,1),(16,40),(3,20)/";
inline constexpr std::string_view HelpPage = "~X:S=HELP1/";
inline constexpr std::string_view PrintScreen = "~X:S=PRTMEN,(15,1),(24,80),(15,1)/";
inline constexpr std::string_view PrintingPanel = "~X:S=PRTMEN,(11,1),(14,80)/";
inline constexpr std::string_view PauseBox = "~X:S=PRTMEN,(1,1),(4,20),(7,30)/";
inline constexpr std::string_view TimeoutNotice = "~X:S=003,(1,1),(8,51),(10,15)/";
inline constexpr std::string_view FaultNotice = "~X:S=004,(1,1),(8,51),(10,15)/";

inline constexpr std::string_view Shared[] = {
    LoadLibrary, SaveScreen,    RestoreScreen, LeavingBox,    StockConfirmation, HelpPage,
    PrintScreen, PrintingPanel, PauseBox,      TimeoutNotice, FaultNotice};

}  // namespace quillory::screens
