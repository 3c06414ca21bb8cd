#pragma once
// What ended a run of records early: the exception, the record of the run where it is raised,
// and whether the person has seen that record counted. A counted failure is raised once that
// record is counted and what was decoded of it is handed over; any other before the record is
// counted. The plan leaves one where the selection or the index failed, at the record after the
// run's last; a worker leaves one where a record's decoding failed, at that record.
#include <cstddef>
#include <exception>
#include <utility>

namespace shp {

class TRunFailure {
public:
    TRunFailure() = default;
    TRunFailure(std::exception_ptr what, std::size_t at, bool counted)
        : what_(std::move(what)), at_(at), counted_(counted) {}

    explicit operator bool() const { return bool(what_); }
    // Whether it is raised at record `i` of the run.
    bool At(std::size_t i) const { return what_ && at_ == i; }
    bool Counted() const { return counted_; }
    [[noreturn]] void Raise() const { std::rethrow_exception(what_); }

private:
    std::exception_ptr what_;
    std::size_t at_ = 0;
    bool counted_ = false;
};

}  // namespace shp
