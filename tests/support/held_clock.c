/* A clock the test can hold still, for the real game under X. Preloaded
 * into the game (LD_PRELOAD), it takes the place of SDL's millisecond clock,
 * the one clock the game keeps its time by (the logo's wait, word time,
 * animations, winks, timers). While the file named by TAVINE_CLOCK_HOLD
 * exists, the clock stands still; once the file is removed it runs on from
 * where it stood, without a jump. So a test can keep the logo on screen until
 * it has seen it, however slowly the machine starts the game, and then time
 * the logo's wait from the moment it let the clock go.
 *
 * SDL's own waits use its internal clock, not these exported functions, so
 * event waits and audio keep real time. Built without sanitizers: it is a
 * test fixture, not part of the game.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static uint64_t (*real_ticks64)(void);
static uint32_t (*real_ticks32)(void);
static const char* hold_path;
static int started;
static int holding;
static uint64_t hold_since; /* real ms when the clock stopped */
static uint64_t held_total; /* real ms the clock has stood still, in all */
static uint64_t last_check; /* real ms of the last look at the hold file */

static uint64_t real_now(void) {
    if (real_ticks64 != NULL) {
        return real_ticks64();
    }
    return real_ticks32 != NULL ? real_ticks32() : 0;
}

static uint64_t held_now(void) {
    pthread_mutex_lock(&lock);
    if (!started) {
        started = 1;
        real_ticks64 = (uint64_t(*)(void))dlsym(RTLD_NEXT, "SDL_GetTicks64");
        real_ticks32 = (uint32_t(*)(void))dlsym(RTLD_NEXT, "SDL_GetTicks");
        hold_path = getenv("TAVINE_CLOCK_HOLD");
        if (hold_path != NULL && hold_path[0] == '\0') {
            hold_path = NULL;
        }
        last_check = real_now() - 100;
    }
    const uint64_t now = real_now();
    /* A look at the file every 2 ms is enough for a test and costs the
     * frame loop (about a thousand clock reads a second) next to nothing. */
    if (hold_path != NULL && now - last_check >= 2) {
        last_check = now;
        const int exists = access(hold_path, F_OK) == 0;
        if (exists && !holding) {
            holding = 1;
            hold_since = now;
        } else if (!exists && holding) {
            holding = 0;
            held_total += now - hold_since;
        }
    }
    const uint64_t shown = (holding ? hold_since : now) - held_total;
    pthread_mutex_unlock(&lock);
    return shown;
}

uint64_t SDL_GetTicks64(void) { return held_now(); }
uint32_t SDL_GetTicks(void) { return (uint32_t)held_now(); }
