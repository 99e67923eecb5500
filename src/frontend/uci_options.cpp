// The options of the UCI loop: their list for "uci", "setoption", and the bitbase load that
// waits for the options a client sets before its first "isready" or "go". Every option is a
// variable of the settings file, so the defaults shown are what "ovra.rc" said at start-up.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "egbb/egbb.h"
#include "frontend/frontend.h"
#include "search/hash.h"
#include "search/input.h"
#include "search/search.h"

namespace {

// The bitbases are loaded once, with the options in force when the first search or "isready"
// needs them; a later change of their options waits for the next run of the program.
bool egbb_loaded;

void apply_hash()
{
    const int saved = divert_stdout(nullptr);
    HashInit();
    restore_stdout(saved);
    hashing = mb_hash > 0 && HashTable ? 1 : 0;
}

void apply_pawn_hash()
{
    const int saved = divert_stdout(nullptr);
    HashPawnInit();
    restore_stdout(saved);
}

void apply_egbb()
{
    if (egbb_loaded) printf("info string the bitbases stay as loaded until the program starts again\n");
}

void apply_window()
{
    if (mtdf_window < 1) mtdf_window = 1;
}

enum Kind { CHECK, SPIN, STRING, BUTTON };

struct Option {
    const char* name;
    Kind kind;
    int* value;  // the variable of a check or spin option
    int min, max;
    int scale;             // the variable holds the value times this (PawnHash: MB in KB)
    void (*apply)();       // run after a change; null when the variable is all
};

const Option options[] = {
    {"Hash", SPIN, &mb_hash, 0, 4096, 1, apply_hash},
    {"PawnHash", SPIN, &kb_hash_pawn, 1, 1024, 1024, apply_pawn_hash},
    {"Ponder", CHECK, &pondering, 0, 1, 1, nullptr},
    {"OwnBook", CHECK, &enable_book, 0, 1, 1, nullptr},
    {"NullMove", CHECK, &nulling_move, 0, 1, 1, nullptr},
    {"Futility", CHECK, &futility, 0, 1, 1, nullptr},
    {"Razor", CHECK, &razor, 0, 1, 1, nullptr},
    {"LMR", CHECK, &lmr, 0, 1, 1, nullptr},
    {"Delta", SPIN, &delta, 0, 1000, 1, nullptr},
    {"MTDF", CHECK, &emtdf, 0, 1, 1, nullptr},
    {"ABWindow", SPIN, &mtdf_window, 1, INFINITE_SCORE, 1, apply_window},
    {"CheckNodes", SPIN, &check_nodes, 1, 1000000, 1, nullptr},
    {"EGBB", CHECK, &egbb, 0, 1, 1, apply_egbb},
    {"EGBBPath", STRING, nullptr, 0, 0, 1, apply_egbb},
    {"EGBBCache", SPIN, &egbb_cache, 1, 4095, 1, apply_egbb},
    {"FiveMen", CHECK, &egbb_5men, 0, 1, 1, apply_egbb},
    {"Clear Hash", BUTTON, nullptr, 0, 0, 1, nullptr},
};

const Option* find_option(const char* name)
{
    for (const Option& o : options)
        if (strcasecmp(o.name, name) == 0) return &o;
    return nullptr;
}

// "name <id> [value <x>]": the id (which may hold blanks) and the value, or an empty value.
void split_setoption(const char* args, char* name, int name_size, char* value, int value_size)
{
    name[0] = value[0] = 0;
    const char* p = strstr(args, "name");
    if (!p) return;
    p += 4;
    while (*p == ' ' || *p == '\t') ++p;
    const char* v = strstr(p, " value");
    const char* end = v ? v : p + strlen(p);
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) --end;
    snprintf(name, name_size, "%.*s", (int)(end - p), p);
    if (!v) return;
    v += 6;
    while (*v == ' ' || *v == '\t') ++v;
    const char* vend = v + strlen(v);
    while (vend > v && (vend[-1] == ' ' || vend[-1] == '\t')) --vend;
    snprintf(value, value_size, "%.*s", (int)(vend - v), v);
}

bool set_number(const Option& o, const char* text)
{
    int v;
    if (o.kind == CHECK) {
        if (strcasecmp(text, "true") == 0)
            v = 1;
        else if (strcasecmp(text, "false") == 0)
            v = 0;
        else
            return false;
    } else if (!parse_int(text, &v) || v < o.min || v > o.max) {
        return false;
    }
    *o.value = v * o.scale;
    return true;
}

}  // namespace

void uci_print_options()
{
    for (const Option& o : options) {
        switch (o.kind) {
        case CHECK:
            printf("option name %s type check default %s\n", o.name, *o.value ? "true" : "false");
            break;
        case SPIN: {
            // A size the file gives in a unit below the option's shows rounded up.
            int v = (*o.value + o.scale - 1) / o.scale;
            v = v < o.min ? o.min : v > o.max ? o.max : v;
            printf("option name %s type spin default %d min %d max %d\n", o.name, v, o.min, o.max);
            break;
        }
        case STRING:
            printf("option name %s type string default %s\n", o.name, egbb_path[0] ? egbb_path : "<empty>");
            break;
        case BUTTON:
            printf("option name %s type button\n", o.name);
            break;
        }
    }
}

void uci_setoption(const char* args)
{
    char name[128], value[256];
    split_setoption(args, name, sizeof name, value, sizeof value);
    const Option* o = find_option(name);
    if (!o) {
        printf("info string no option %s\n", name);
        return;
    }
    switch (o->kind) {
    case CHECK:
    case SPIN:
        if (!set_number(*o, value)) {
            printf("info string option %s refuses the value %s\n", o->name, value);
            return;
        }
        break;
    case STRING:
        // The folder of the tables; UCI's "<empty>" stands for no text.
        snprintf(egbb_path, sizeof egbb_path, "%s", strcmp(value, "<empty>") == 0 ? "" : value);
        break;
    case BUTTON:
        if (HashTable) HashReset();
        if (HashPawnTable) HashPawnReset();
        return;
    }
    if (o->apply) o->apply();
}

void uci_load_bitbases()
{
    if (!egbb || egbb_loaded) return;
    const int saved = divert_stdout(nullptr);
    init_egbb();
    restore_stdout(saved);
    egbb_loaded = true;
}
