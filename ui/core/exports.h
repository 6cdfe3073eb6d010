#pragma once

// The plain C functions that libtavelon_ui.so exports; every other symbol of the library is
// hidden. The program binds them by name.

#include <cstdint>

#define TAVELON_UI_EXPORT __attribute__((visibility("default")))

extern "C" {

// One month of depreciation of one asset by one method (codes 0 to 6: the positions of the
// method names in tavelon::schema::methodNames). Returns 0 with the outputs written, or an
// error code 1 to 6 with nothing written. fullMonth and fullYear are written only in the month
// in which the asset becomes fully depreciated.
TAVELON_UI_EXPORT int depreciation(unsigned int method, std::uint16_t regMonth,
                                   std::uint16_t regYear, std::uint16_t calcMonth,
                                   std::uint16_t calcYear, std::uint16_t* lastMonth,
                                   std::uint16_t* lastYear, std::uint16_t* fullMonth,
                                   std::uint16_t* fullYear, double value, double* accumulated,
                                   double degrBase, double costLimit, double* cost, double* depr,
                                   double rate, double coefficient, double amount);

// Checks the depreciation settings of one asset, given as lines separated by "\n" (category,
// classification symbol, method, rate, -, degressive base, coefficient, cost limit), and
// writes an empty text or one message into the buffer. A null text reads as empty.
// The buffer must hold deprecArgsMessageSize (64) bytes: the longest message in UTF-8 with
// its terminating zero.
TAVELON_UI_EXPORT void deprec_args_test(char* message, const char* args);
}

inline constexpr int deprecArgsMessageSize = 64;
