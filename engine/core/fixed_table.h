// fixed_table.h -- a fixed table of records allocated once at program start
// whose records are made only as far as the table is used: a record is
// default-constructed the first time any index at or beyond it is asked for,
// so that the memory of slots never reached is never touched. To every
// reader it is a table of `size` default records from the start.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

template <typename T>
class FixedTable {
public:
    explicit FixedTable(size_t size) : items(std::allocator<T>().allocate(size)), count(size) {}
    FixedTable(const FixedTable&) = delete;
    FixedTable& operator=(const FixedTable&) = delete;
    // NOTE: lives until the program ends, like the tables it stands for;
    // the records are destroyed, the memory is handed back.
    ~FixedTable()
    {
        reset();
        std::allocator<T>().deallocate(items, count);
    }

    T& operator[](size_t i)
    {
        if (i >= made) make(i);
        return items[i];
    }
    size_t size() const { return count; }
    // Every record back to its defaults; the slots not yet reached stay untouched.
    void reset()
    {
        for (size_t i = 0; i < made; i++) items[i].~T();
        made = 0;
    }
    // How many records from the start have been made: every slot at or
    // beyond holds the defaults. Loops over the whole table may stop here.
    size_t reached() const { return made; }

    T* begin()
    {
        if (count > 0) (*this)[count - 1];
        return items;
    }
    T* end() { return items + made; }

private:
    void make(size_t i)
    {
        for (; made <= i && made < count; made++) new (items + made) T();
    }

    T* items;
    size_t count;
    size_t made = 0;
};
