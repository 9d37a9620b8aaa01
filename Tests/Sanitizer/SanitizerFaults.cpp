// One fault of each kind the sanitizer build must report, chosen by the
// first argument. The values come from the command line, so the optimiser
// cannot fold a fault away; each case prints what it computed, so its result
// is used. Run by Tests/scripts/sanitizer_reports.py.
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{
struct Counter
{
    int Value;
    int Get() const { return Value; }
};

// Out of line, so that the read is made where the optimiser cannot see
// which object the pointer names.
__attribute__((noinline)) int Read(const int* value)
{
    return *value;
}

// Blocks no pointer reaches any more, made in a frame of their own (the
// leak checker scans the stack conservatively).
__attribute__((noinline)) int LoseBlocks(int size)
{
    int sum = 0;
    for (int i = 0; i < 64; ++i)
    {
        volatile int* lost = static_cast<int*>(std::malloc(sizeof(int) * size));
        lost[0] = i;
        sum += lost[0];
    }
    return sum;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int which = std::atoi(argv[1]);
    volatile int largest = INT_MAX;
    const int count = argc + 9; // 10 with one argument
    switch (which)
    {
    case 0: // signed integer overflow
    {
        int sum = largest;
        sum += argc;
        std::printf("%d\n", sum);
        break;
    }
    case 1: // heap buffer overflow
    {
        int* values = new int[count];
        values[count] = 1;
        std::printf("%d\n", values[0]);
        delete[] values;
        break;
    }
    case 2: // heap use after free
    {
        int* values = new int[count]();
        delete[] values;
        std::printf("%d\n", values[argc]);
        break;
    }
    case 3: // stack use after scope
    {
        const int* escaped = nullptr;
        {
            int local = argc;
            escaped = &local;
        }
        std::printf("%d\n", Read(escaped));
        break;
    }
    case 4: // shift past the width
    {
        const int shift = count * 4;
        std::printf("%d\n", 1 << shift);
        break;
    }
    case 5: // member call on a null pointer
    {
        Counter* counter = argc > 5 ? new Counter{1} : nullptr;
        std::printf("%d\n", counter->Get());
        break;
    }
    case 6: // float to int out of range
    {
        volatile double huge = 1e20 * argc;
        const int truncated = static_cast<int>(huge);
        std::printf("%d\n", truncated);
        break;
    }
    case 7: // misaligned store
    {
        alignas(int) char bytes[12] = {};
        int* misaligned = reinterpret_cast<int*>(bytes + argc);
        *misaligned = 3;
        std::printf("%d\n", *misaligned);
        break;
    }
    case 8: // leak
    {
        std::printf("%d\n", LoseBlocks(count));
        break;
    }
    case 9: // array index out of bounds
    {
        int values[4] = {1, 2, 3, 4};
        std::printf("%d\n", values[count]);
        break;
    }
    case 10: // no fault: the probe itself runs clean
        std::printf("%d\n", count);
        break;
    default:
        return 2;
    }
    return 0;
}
