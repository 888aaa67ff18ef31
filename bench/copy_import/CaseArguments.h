#pragma once
#include <string>
#include <vector>

#include "CopyCase.h"

// How a case travels to its child: "key=value" arguments after "case". Only names,
// paths and numbers travel; the servers' logins come from TABULON_TEST_SERVERS.
std::vector<std::string> CaseArguments(const CopyCase& step, const std::string& resultFile);

// Reads what CaseArguments wrote (argv[0] the program, argv[1] "case"); sets
// `resultFile`. Raises std::runtime_error on anything else.
CopyCase ParseCaseArguments(int argc, char** argv, std::string& resultFile);
