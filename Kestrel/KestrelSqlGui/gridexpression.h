#pragma once

// Which SQL expressions a grid column may hold when it comes from outside the running program
// (a saved view): exactly the forms the grid's own column builders make, in any dialect, and
// nothing else. A stored expression runs for every user who loads the view.

#include <string_view>

namespace tavelon::kestrel {

// True when the text is one of the grid's forms:
//   form   := term { op term }          op := + - * / ||
//   term   := "quoted name" | 'text' | whole number | ( form )
//           | COUNT(*) | SUM|AVG|MIN|MAX ( form )
//           | CAST ( form AS VARCHAR [ ( number ) ] )
//           | SUBSTRING ( form , number , number ) | substring ( form from number for number )
// Words are read without regard to letter case. No ";", comment, sub-select, other word or
// other character passes.
bool isGridExpression(std::string_view sql);

} // namespace tavelon::kestrel
