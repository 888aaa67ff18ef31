#pragma once
#include <stdexcept>
#include <string>

// A failure of a dataset, field or database operation; the message is what the user sees.
class EDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be converted to the type asked for.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An index outside a list.
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copying between objects of incompatible classes.
class EAssignError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
