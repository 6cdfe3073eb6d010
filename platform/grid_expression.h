#pragma once

// Saved grid views, as both editions store them: the check of a column's stored SQL
// expression, and the pieces that expression is stored in.

#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {

// Which SQL expressions a grid column may hold when it comes from outside the running program
// (a saved view): exactly the forms the grids' own column builders make, in any dialect, and
// nothing else. A stored expression runs for every user who loads the view.
//
// True when the text is one of the grid's forms:
//   form   := term { op term }          op := + - * / ||
//   term   := "quoted name" | 'text' | whole number | ( form )
//           | COUNT(*) | SUM|AVG|MIN|MAX ( form )
//           | CAST ( form AS VARCHAR [ ( number [ CHAR ] ) ] )
//           | SUBSTRING ( form , number , number ) | substring ( form from number for number )
// Words are read without regard to letter case. No ";", comment, sub-select, other word or
// other character passes.
bool isGridExpression(std::string_view sql);

// The pieces a column's SQL text (UTF-8) is stored in, each at most 64 characters. A cut never
// falls after a blank unless the whole window is blanks, so joining the pieces gives the text
// back, blanks included, and no piece is empty.
std::vector<std::string> storedSqlPieces(const std::string& sql);

} // namespace tavelon::platform
