/* The calling contract of outside routines: functions and procedures that
 * users write in C or C++, build as shared objects and put in their user
 * library (USERLIB) to call them from equations.
 *
 * A library comes in one of four kinds, told by the file's extension:
 *   NAME.DLF  one function; it exports NAME (upper case) as a ZorFunction;
 *   NAME.DLP  one procedure; it exports NAME as a ZorListProcedure;
 *   NAME.FDL  one procedure; it exports NAME as a ZorArrayProcedure;
 *   any.DLL   any number of routines, listed by the exports DLFNames,
 *             DLPNames and FDLNames (ZorNameList): each writes the names of
 *             its routines, separated by commas and no blanks, into a
 *             buffer of ZOR_NAME_LIST_SIZE bytes, at most 5000 characters
 *             and a terminating zero.
 * Export every entry with C linkage (extern "C" in C++, as below).
 *
 * In the equations:  y = NAME('text', a, b)   or   CALL NAME('text', a, b : y1, y2)
 * The leading text argument is optional; it arrives in `text`, a buffer of
 * ZOR_TEXT_SIZE bytes (empty when the call has none). Numbers arrive as
 * doubles, in order.
 *
 * mode (functions, list procedures): 1 asks for a value; -1 asks for an
 * example of the call, written into `text` (Function Information shows it).
 * Success: leave `text` empty or unchanged. Any other text is an error
 * message that stops the calculation and is shown to the user.
 * Array procedures also signal an error by a non-zero *error (with or without
 * a message in `text`); *error is 0 on entry, -1 when an example is asked for.
 *
 * Outputs start at -999. A procedure is called again only when its inputs or
 * its text differ from the previous call. A function or list procedure runs
 * with its library's folder as the current folder.
 *
 * A C++ exception that leaves a routine is caught and reported as an error of
 * that routine. A crash inside a routine (a bad pointer, a signal) cannot be
 * caught and ends the program: test routines well before putting them in
 * the user library.
 */
#ifndef ZOR_ROUTINES_H
#define ZOR_ROUTINES_H

#include <stdint.h>

#define ZOR_TEXT_SIZE 256
#define ZOR_NAME_LIST_SIZE 5001

#ifdef __cplusplus
extern "C" {
#endif

/* One value of the lists that functions and list procedures receive. */
typedef struct ZorValueNode {
  double value;
  struct ZorValueNode* next; /* null at the end */
} ZorValueNode;

/* NAME.DLF and DLFNames: answers the function's value. inputs is null when
 * the call has no numeric argument. */
typedef double (*ZorFunction)(char* text, int32_t* mode, ZorValueNode* inputs);

/* NAME.DLP and DLPNames: one output node per output of the CALL. */
typedef void (*ZorListProcedure)(char* text, int32_t* mode, ZorValueNode* inputs,
                                 ZorValueNode* outputs);

/* NAME.FDL and FDLNames: *nInputs values in inputs, room for *nOutputs
 * values (at least 20) in outputs; textLength is the length of text. */
typedef void (*ZorArrayProcedure)(char* text, int32_t* textLength, int32_t* error,
                                  int32_t* nInputs, double* inputs, int32_t* nOutputs,
                                  double* outputs);

/* DLFNames, DLPNames, FDLNames. */
typedef void (*ZorNameList)(char* names);

#ifdef __cplusplus
}
#endif

#endif /* ZOR_ROUTINES_H */
