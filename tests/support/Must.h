// The cell, item or board a test goes on to use. A missing one ends that test with a failure that
// names it (GoogleTest reports the exception as the test's failure and goes on with the next test)
// where a dereference of null would end the whole program. It also works inside the lambdas of a
// case table, where ASSERT_NE would only leave the lambda.
#pragma once

#include <stdexcept>
#include <string>

template <class T>
T& Must(T* p, const std::string& what) {
    if (!p) throw std::runtime_error(what + " is missing");
    return *p;
}
