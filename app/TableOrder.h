#pragma once
#include <string>
#include <vector>

// The order in which a run copies or creates tables: every table after the tables it
// references through its foreign keys, so that a parent's rows are there before its
// children's and a constraint finds the table it names. Tables are otherwise kept in the
// order given; where tables reference each other in a cycle, the first of them in that
// order goes first. References to tables outside the list, and a table's references to
// itself, do not constrain the order. Names are compared without regard to ASCII case.
//
// `referenced[i]` names the tables that `names[i]` references.
std::vector<std::string> ParentsFirst(const std::vector<std::string>& names,
                                      const std::vector<std::vector<std::string>>& referenced);
