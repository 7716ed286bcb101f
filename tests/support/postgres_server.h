#pragma once
// The PostgreSQL server the tests and the benchmarks share, named by `KORRIN_PG`. A library of its
// own, so that the benchmarks take it without the test framework.

#include "foundation/db/database.h"

#include <optional>

namespace testing_support {

/// The server of `KORRIN_PG` ("host=… port=… user=… password=…"), connected to its `postgres`
/// database; none while the variable is unset.
std::optional<foundation::ConnectionParams> postgresServerFromEnvironment();

} // namespace testing_support
