#pragma once

// The texts with which an operation refuses an item in a state it does not apply to, as the
// user reads them: the expected answers of the rule tests and of the operations run on the
// server.

namespace tavelon::test::refusal {

inline constexpr const char* kError =
    "Nie można dokonać tej operacji na\nprzedmiocie oznaczonym jako błędnie wprowadzony.";
inline constexpr const char* kLiquidated =
    "Nie można dokonać tej operacji na\nprzedmiocie zlikwidowanym.";
inline constexpr const char* kBorrowed =
    "Nie można dokonać tej operacji na\nprzedmiocie użyczonym od kontrahenta.";
inline constexpr const char* kNotBorrowed =
    "Nie można dokonać tej operacji na\nprzedmiocie nie użyczonym od kontrahenta.";
inline constexpr const char* kLent =
    "Nie można dokonać tej operacji na\nprzedmiocie użyczonym kontrahentowi.";
inline constexpr const char* kNotLent =
    "Nie można dokonać tej operacji na\nprzedmiocie nie użyczonym kontrahentowi.";
inline constexpr const char* kHandedOver =
    "Nie można dokonać tej operacji na\nprzedmiocie przekazanym.";
inline constexpr const char* kReturned =
    "Nie można dokonać tej operacji na\nprzedmiocie oddanym właścicielowi.";
inline constexpr const char* kConfirmed =
    "Nie można dokonać tej operacji na\ndanych potwierdzonych.";
inline constexpr const char* kUnconfirmed =
    "Nie można dokonać tej operacji przed\npotwierdzeniem poprzedniej operacji.";

} // namespace tavelon::test::refusal
