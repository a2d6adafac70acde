#include "core/CodeCheck.h"

#include <array>

namespace {

bool allDigits(const QString &code, int length)
{
    if (code.size() != length)
        return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int digit(const QString &code, int i)
{
    return code.at(i).unicode() - '0';
}

// Always in 0..10, also for a negative sum.
int mod11(int sum)
{
    return ((sum % 11) + 11) % 11;
}

} // namespace

bool IsValidEdrpou(const QString &code)
{
    if (!allDigits(code, 8))
        return false;
    static constexpr std::array<int, 7> plain{1, 2, 3, 4, 5, 6, 7};
    static constexpr std::array<int, 7> middle{7, 1, 2, 3, 4, 5, 6};
    // Codes from 30000000 to 59999999 start their weights at 7.
    const int first = digit(code, 0);
    const auto &weights = first >= 3 && first <= 5 ? middle : plain;
    const auto checkSum = [&](int add) {
        int sum = 0;
        for (int i = 0; i < 7; ++i)
            sum += digit(code, i) * (weights[i] + add);
        return mod11(sum);
    };
    int check = checkSum(0);
    if (check == 10) {
        check = checkSum(2);
        if (check == 10)
            check = 0;
    }
    return check == digit(code, 7);
}

bool IsValidRnokpp(const QString &code)
{
    if (!allDigits(code, 10))
        return false;
    static constexpr std::array<int, 9> weights{-1, 5, 7, 9, 4, 6, 10, 5, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += digit(code, i) * weights[i];
    return mod11(sum) % 10 == digit(code, 9);
}

CodeProblem CheckCode(CodeColumn column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return CodeProblem::None;
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool valid = false;
    switch (digits.size()) {
    case 8:
        if (column != CodeColumn::Edrpou)
            return CodeProblem::WrongLength;
        valid = IsValidEdrpou(digits);
        break;
    case 10:
        valid = IsValidRnokpp(digits);
        break;
    case 12:
        if (column != CodeColumn::Inn)
            return CodeProblem::WrongLength;
        return CodeProblem::None;
    default:
        return CodeProblem::WrongLength;
    }
    return valid ? CodeProblem::None : CodeProblem::WrongCheckDigit;
}
