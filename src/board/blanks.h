// The separators of the command texts. The go, position and FEN texts also take the line
// ends as blanks; the option values and the go perft test take only blanks and tabs.
#pragma once

constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsBlank(char c) { return IsSpaceOrTab(c) || c == '\r' || c == '\n'; }
