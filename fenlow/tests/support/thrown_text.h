// What a piece of code throws, as one text for table-driven tests of error cases.
#pragma once

#include <functional>
#include <string>

namespace qoxtest {

// "<exception class>: <message>" of the ORV::Exception that fnRun throws; "(no exception)" when
// it throws none. Exceptions of other kinds pass through.
std::string thrownText(const std::function<void()>& fnRun);

} // namespace qoxtest
