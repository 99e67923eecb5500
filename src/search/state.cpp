// The search's global state, grouped by role: the limits and switches that the front
// ends and the settings file set, the results they read, the ordering tables, the
// statistics counters, the clock and abort state, and the pondering contract.
#include "search/search.h"

// Limits and drivers.
unsigned max_time = UNLIMITED_TIME;
unsigned max_depth = 40;
int stop_depth = 1;
unsigned start_time;
unsigned stop_time;
int analyzing;
int emtdf;
int mtdf_window = 100;

// Pruning switches.
int nulling_move;
int razor;
int futility;
int lmr;
int delta;
int inf6men;

// Results.
int last_score;
int last_score_before_research;
int found_time;
char best_variation[1024];
char restc[32];
void (*progress_report)(int depth, int score, ProgressBound bound);

// Principal variation and ordering.
Move pv[MAX_PLY][MAX_PLY];
int pv_length[MAX_PLY];
Move killer[MAX_PLY][2];
int follow_pv;

// Statistics.
int nodes;
long long positions;
int null_stat;
int razor_cut;
int futility_cut;
int lmr_nodes;
int lmr_cut;
int delta_cut;
int killer_cut;
int learn_hit;

// Clock, poll and abort.
int check_nodes = 10000;
int rest_nodes;
int stop_search;
int tply;
unsigned search_node_limit;

// Pondering.
int pondering = 1;
char anti_move[8];
int anticipedmove;
