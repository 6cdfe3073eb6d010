/* The scripting engine "zerva": libzerva.so (the engine) and libzerva_extensions.so (sql, file
   and string extensions). Hosts load both with dlopen and bind these functions by name; the
   pointer types come from this header (decltype(&zerva_context_create) and so on).

   Texts are UTF-8. A template is text with code blocks in braces: text outside the blocks is
   output, a block that is an expression outputs its value, any other block is Lua statements.
   A block "{return x}" makes x the whole result. */
#ifndef ZERVA_H
#define ZERVA_H

#include <stdint.h>

#if defined(ZERVA_BUILDING)
#define ZERVA_EXPORT __attribute__((visibility("default")))
#else
#define ZERVA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One engine context: a Lua state, the compiled template, the script variables and the last
   result. Used by one thread at a time. */
typedef struct zerva_context zerva_context;

/* A value handle: a text, a number or nothing. */
typedef struct zerva_value zerva_value;

/* The result of a run. text is owned by the context until its next run or its free; a null
   text means empty output. status is ZERVA_OK, or ZERVA_RUNTIME_ERROR (text then holds the
   output made before the error, zerva_compile_error the error with its line), or
   ZERVA_NOT_COMPILED. */
struct zerva_result {
    int32_t status;
    const char* text;
};

#define ZERVA_OK 0
#define ZERVA_RUNTIME_ERROR 1
#define ZERVA_NOT_COMPILED 2

/* A host function: called with the one value the script passed (owned by the engine, valid
   during the call), returns a new value (owned by the engine from then on) or null for nil. */
typedef zerva_value* (*zerva_host_function)(zerva_value* argument);

/* Receives what scripts print and the text of every error. */
typedef void (*zerva_debug_callback)(const char* message);

ZERVA_EXPORT zerva_context* zerva_context_create(void);
/* Frees the context with every value stored in its slots. */
ZERVA_EXPORT void zerva_context_free(zerva_context* context);
ZERVA_EXPORT void zerva_set_debug_callback(zerva_context* context, zerva_debug_callback callback);

/* 0 when compiled; otherwise zerva_compile_error names the source and line. A file's errors
   are named after the path as given, a text's after "template". */
ZERVA_EXPORT int zerva_compile_string(zerva_context* context, const char* text);
ZERVA_EXPORT int zerva_compile_file(zerva_context* context, const char* path);
/* The last compilation or run-time error ("<source>:<line>: <message>"), "" when none. Owned
   by the context. */
ZERVA_EXPORT const char* zerva_compile_error(zerva_context* context);

/* Runs the compiled template with the current variables. The record belongs to the context. */
ZERVA_EXPORT const struct zerva_result* zerva_interprete(zerva_context* context);

/* Makes the host function a global of the scripts under the name. arguments and results must
   both be 1: one value in, one value out. 0 when added. */
ZERVA_EXPORT int zerva_add_extension(zerva_context* context, const char* name,
                                     zerva_host_function function, int arguments, int results);

/* The value as text; null only for a null value. Owned by the value. */
ZERVA_EXPORT const char* zerva_value_as_string(zerva_value* value);
/* The value as a number; a text that holds none (or a null value) gives 0. */
ZERVA_EXPORT double zerva_value_as_number(zerva_value* value);
/* A new text value (a null text gives ""); the caller owns it until it is stored in a slot. */
ZERVA_EXPORT zerva_value* zerva_value_create_string(const char* text);
ZERVA_EXPORT void zerva_value_free(zerva_value* value);

/* The slot of a script variable, made when absent: a place owned by the context that holds one
   value handle. The same name always gives the same slot. A value the host stores there
   belongs to the context, and stays the context's when a later store replaces it, provided the
   host asks for the slot again before that store (as it does to store a value at all): the
   context takes over what a slot holds whenever it hands the slot out and when it runs. */
ZERVA_EXPORT zerva_value** zerva_variable_get_reference(zerva_context* context, const char* name);
/* The slot of the item under the key (compared as text) of the array held in a slot; the
   variable becomes an array. The key stays the caller's. The same slot and key always give the
   same item slot. */
ZERVA_EXPORT zerva_value** zerva_value_array_item_ref(zerva_value** slot, zerva_value* key);

/* Extensions (libzerva_extensions.so). The init functions return 0 when the extension was
   added to the context; each close removes what its init added. */

/* sql(text, ...): runs the statement on its own connection to the data source (a data source
   name or a connection string; credentials come from the data source), the further arguments
   bound to its "?" parameters. The two texts are not used. */
ZERVA_EXPORT int zerva_ext_sql_init(zerva_context* context, const char* data_source,
                                    const char* unused1, const char* unused2);
ZERVA_EXPORT void zerva_ext_sql_close(zerva_context* context);
/* Files under the program's resources folder and the per-user runtime folder only. */
ZERVA_EXPORT int zerva_ext_file_init(zerva_context* context);
ZERVA_EXPORT void zerva_ext_file_close(zerva_context* context);
/* Text helpers that count characters, not bytes. */
ZERVA_EXPORT int zerva_ext_string_init(zerva_context* context);
ZERVA_EXPORT void zerva_ext_string_close(zerva_context* context);
/* All three; 0 when all were added. */
ZERVA_EXPORT int zerva_ext_all_init(zerva_context* context, const char* data_source,
                                    const char* unused1, const char* unused2);
ZERVA_EXPORT void zerva_ext_all_close(zerva_context* context);

#ifdef __cplusplus
}
#endif

#endif
