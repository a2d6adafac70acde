#pragma once

#include <string>

// wine's VBScript engine does not know bracketed identifiers ("Con.[Документы]"), which the 1C
// scripts use for their Cyrillic member names. A bracketed name made of letters, digits and
// underscores means the same without its brackets, so under wine the script hosts drop such
// brackets outside string literals and comments before a script runs; anything else is left for
// the engine. isWordChar tells letters and digits (the host's own character test).
template <class IsWordChar>
std::wstring unbracketIdentifiers(const std::wstring &code, IsWordChar isWordChar)
{
    std::wstring out;
    out.reserve(code.size());
    bool inString = false, inComment = false;
    for (size_t i = 0; i < code.size(); ++i) {
        const wchar_t c = code[i];
        if (c == L'\r' || c == L'\n')
            inComment = false;
        else if (!inComment && c == L'"')
            inString = !inString;
        else if (!inString && c == L'\'')
            inComment = true;
        if (c == L'[' && !inString && !inComment) {
            size_t end = i + 1;
            while (end < code.size() && (isWordChar(code[end]) || code[end] == L'_'))
                ++end;
            if (end < code.size() && code[end] == L']' && end > i + 1) {
                out.append(code, i + 1, end - i - 1);
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// The text a script host hands to the VBScript engine. Microsoft's engine, the one the users
// run, gets the script exactly as it was written, brackets and all; only wine's engine gets it
// without the brackets it cannot read. underWine is asked at run time (UnderWine.h on Windows).
template <class IsWordChar>
std::wstring scriptTextForEngine(const std::wstring &code, bool underWine, IsWordChar isWordChar)
{
    return underWine ? unbracketIdentifiers(code, isWordChar) : code;
}
