#pragma once
namespace sc {
// Loads every template, scene and data file of the content roots and reports each problem.
// Returns the number of problems (0: the content is sound).
int CheckContent();
}  // namespace sc
