// The settings file "ovra.rc": a fixed sequence of KEY=value entries read in order; the
// read stops at the first key or value that does not match, and every variable after it
// keeps its value. The reader says where it stopped short of the last key. Also the
// settings line printed at start-up.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "egbb/egbb.h"
#include "frontend/frontend.h"
#include "learn/learn.h"
#include "position/position.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

struct Setting {
    const char* key;
    int* number;  // the variable of a numeric entry, or null for the path
};

// In the order the file must give them.
const Setting settings[] = {
    {"HASH", &mb_hash},         {"HPAWN", &kb_hash_pawn}, {"CHECKNODES", &check_nodes},
    {"NULLMOVE", &nulling_move}, {"MTDF", &emtdf},         {"ABWINDOW", &mtdf_window},
    {"FUTILITY", &futility},    {"RAZOR", &razor},        {"DELTA", &delta},
    {"LMR", &lmr},              {"EGBB", &egbb},          {"EGBBCACHE", &egbb_cache},
    {"EGBBPATH", nullptr},      {"5MEN", &egbb_5men},     {"LEARN", &learning},
    {"RESIGN_VALUE", &resign_value}, {"BOOK", &enable_book},
};
static_assert(sizeof settings / sizeof settings[0] == SETTINGS_KEYS);

const char* skip_space(const char* p)
{
    while (isspace((unsigned char)*p)) ++p;
    return p;
}

// A signed decimal number as "%d" reads it; null when there is none.
const char* scan_number(const char* p, int* v)
{
    p = skip_space(p);
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    if (!isdigit((unsigned char)*q)) return nullptr;
    long long x = 0;
    while (isdigit((unsigned char)*q)) {
        if (x < 10000000000LL) x = x * 10 + (*q - '0');
        ++q;
    }
    if (*p == '-') x = -x;
    if (x > 2147483647LL) x = 2147483647LL;
    if (x < -2147483647LL - 1) x = -2147483647LL - 1;
    *v = (int)x;
    return q;
}

const char* read_word(const char* p, char* out, int size)
{
    p = skip_space(p);
    int n = 0;
    while (*p && !isspace((unsigned char)*p)) {
        if (n < size - 1) out[n++] = *p;
        ++p;
    }
    if (n == 0) return nullptr;
    out[n] = 0;
    return p;
}

}  // namespace

SettingsRead read_settings(const char* text)
{
    const char* p = text;
    int taken = 0;
    for (const Setting& s : settings) {
        p = skip_space(p);
        size_t n = strlen(s.key);
        if (strncmp(p, s.key, n) != 0 || p[n] != '=') break;
        const char* value = p + n + 1;
        value = s.number ? scan_number(value, s.number) : read_word(value, egbb_path, 255);
        if (!value) break;
        p = value;
        ++taken;
    }
    return {taken, p};
}

namespace {

// The line of `text` that holds `at`, cut to a length that fits a message, with control
// characters shown as '?'.
std::string line_at(const char* text, const char* at)
{
    const char* start = at;
    while (start > text && start[-1] != '\n') --start;
    std::string line;
    for (const char* c = start; *c && *c != '\n' && *c != '\r'; ++c) {
        if (line.size() == 60) {
            line += "...";
            break;
        }
        line += iscntrl((unsigned char)*c) ? '?' : *c;
    }
    return line;
}

// Says where a read stopped short of the last key, and that the keys from there keep their
// values: the built-in ones at the first read of the run.
void report_stop(const char* path, const char* text, SettingsRead r, bool first_read)
{
    const char* key = settings[r.taken].key;
    const char* kept = first_read ? "their built-in values" : "the values in force";
    if (!*skip_space(r.stop)) {
        printf("%s ends before %s: %s and every key after it keep %s\n", path, key, key, kept);
        return;
    }
    int line = 1;
    for (const char* c = text; c < r.stop; ++c) line += *c == '\n';
    printf("%s line %d: \"%s\" not understood (expected %s=<%s>; the keys go in a fixed order, no blank "
           "before '='); %s and every key after it keep %s\n",
           path, line, line_at(text, r.stop).c_str(), key, settings[r.taken].number ? "number" : "folder", key,
           kept);
}

}  // namespace

bool load_settings(const char* path)
{
    static bool read_before = false;
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    static char text[1 << 16];
    size_t n = fread(text, 1, sizeof text - 1, f);
    text[n] = 0;
    fclose(f);
    const SettingsRead r = read_settings(text);
    if (r.taken < SETTINGS_KEYS) report_stop(path, text, r, !read_before);
    read_before = true;
    return true;
}

void print_settings()
{
    printf("hash=%dMB, hashpawn=%dKB, check_nodes=%dn, null move=%s, mtdf=%s, alpha/beta window=%dcp, fut=%s, "
           "razor=%s, delta=%s, delta margin=%dcp, Late Move Reduction=%s, egbb=%s, egbb_5men=%s, learing=%s, "
           "resign=%d, book=%s\n\n",
           mb_hash, kb_hash_pawn, check_nodes, bool2char(nulling_move), bool2char(emtdf), mtdf_window,
           bool2char(futility), bool2char(razor), bool2char(delta), delta, bool2char(lmr), bool2char(egbb),
           bool2char(egbb_5men), bool2char(learning), resign_value, bool2char(enable_book));
}
