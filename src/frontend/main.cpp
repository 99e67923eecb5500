// ovra: banner, start-up, console loop.
#include <cstdio>

#include "frontend/frontend.h"

int main()
{
    printf("\n\033[01;34mO\033[0mVR\033[01;31mA\033[0m: \033[01;34mO\033[0mvra \033[01;31mC\033[0mhess\n");
    printf("----------------------\n");
    printf("version 3.9#, 10/08/2011\n");
    printf("by the ovra developers\n");
    printf("\n");
    printf("\033[00;31mhelp\033[0m displays a list of commands.\n\n");
    startup();
    console_loop();
    return 0;
}
