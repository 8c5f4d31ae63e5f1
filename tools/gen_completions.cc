// Writes the bash, zsh and fish completion scripts from the command table the
// parser itself uses, so that they cannot drift from the grammar.
//
// Usage: talmaris_gen_completions BASH ZSH FISH
// Writes each shell's script to the file named for it (whose directory must
// exist).
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli.h"
#include "app/utf8.h"
#include "doc_text.h"

namespace talmaris::docs {
namespace {

// Returns the words that may stand first: the command table's subcommands,
// then help, which takes no options and parses into no alternative (its
// index is one past the last).
std::vector<cli::SubcommandDefinition> commands() {
  // A copy, so that adding help here leaves the parser's own table alone. The loops that write one
  // branch per command go over cli::subcommands() instead, since each script treats help by hand.
  std::vector<cli::SubcommandDefinition> out(cli::subcommands().begin(), cli::subcommands().end());
  out.push_back({cli::HELP_SUBCOMMAND, cli::HELP_SUBCOMMAND_ABOUT, {}, cli::subcommands().size()});
  return out;
}

// Returns the description of an option's default, control characters
// escaped as help pages show them.
std::string default_description(const cli::OptionDefinition& option) {
  return "default: " + escape_controls(option.default_value);
}

// Builds the script from fixed text around one case branch per subcommand. A branch only fills two
// shell variables, options and valued, and the shared code after the case decides from them what
// to offer. An option -h/--html whose command has --help alone gives options=('-h --html'
// '--help') and valued=' -h --html '.
std::string bash_completion() {
  std::string words;
  // The names are joined by spaces because compgen -W splits its list there; they also land
  // between single quotes, so a name may hold neither a space nor a quote.
  for (const cli::SubcommandDefinition& command : commands()) words += cat({words.empty() ? "" : " ", command.name});
  std::string out = cat({"# bash completion for ", cli::PROGRAM_NAME, "; generated from its command table.\n\n"});
  out += R"(_talmaris_vexholt() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
)";
  out += "  local commands='" + words + "'\n";
  out += R"(  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W "$commands -h --help" -- "$cur"))
    return
  fi
  # One entry per option, its spellings; the last entry requests help.
  local options=() valued=' '
  case ${COMP_WORDS[1]} in
    help)
      ((COMP_CWORD == 2)) && COMPREPLY=($(compgen -W "$commands" -- "$cur"))
      return
      ;;
)";
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    out += cat({"    ", definition.name, ")\n      options=("});
    std::string valued;
    for (const cli::OptionDefinition& option : definition.options) {
      // Both spellings share one quoted entry, so that giving either withdraws both.
      out += cat({"'", short_flag(option), " ", long_flag(option), "' "});
      valued += cat({short_flag(option), " ", long_flag(option), " "});
    }
    std::string help;
    for (const std::string& flag : help_flags(definition)) help += (help.empty() ? "" : " ") + flag;
    // The help entry must come last: the script takes the last element of options as the request
    // after which it offers nothing.
    out += "'" + help + "')\n";
    // The space at each end lets the script match " $prev " as a whole word, so --ht does not pass
    // for --html. A command without options keeps the ' ' set before the case, which matches no
    // word.
    if (!valued.empty()) out += "      valued=' " + valued + "'\n";
    out += "      ;;\n";
  }
  // The slice holds the words after the command and before the cursor: with COMP_CWORD at 4, words
  // 2 and 3. Each is cut to its bare spelling, --html=x to --html and -hx to -h, so that a joined
  // value still counts as the option being given.
  out += R"(    *) return ;;
  esac
  # The word after an option is its value: free text, nothing to offer.
  [[ $valued == *" $prev "* || $cur == --*=* ]] && return
  local word given=' '
  for word in "${COMP_WORDS[@]:2:COMP_CWORD-2}"; do
    case $word in
      --*) given+="${word%%=*} " ;;
      -?*) given+="${word:0:2} " ;;
    esac
  done
  # Nothing follows a request for help, and no option may be repeated.
  local spelling entry candidates=()
  for spelling in ${options[${#options[@]} - 1]}; do
    [[ $given == *" $spelling "* ]] && return
  done
  for entry in "${options[@]}"; do
    for spelling in $entry; do
      [[ $given == *" $spelling "* ]] && continue 2
    done
    candidates+=($entry)
  done
  COMPREPLY=($(compgen -W "${candidates[*]}" -- "$cur"))
}

)";
  return out + cat({"complete -F _talmaris_vexholt ", cli::PROGRAM_NAME, "\n"});
}

// Returns `text` fit for an _arguments description in brackets.
std::string zsh_description(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A bare ] would end the bracketed description and a bare colon could be read as a field
    // separator. Single quotes are left to the caller's quoting.
    if (c == '\\' || c == ']' || c == ':') out += '\\';
    out += c;
  }
  return out;
}

// Returns the _arguments entry of the help request `flags`, which nothing may
// follow.
std::string zsh_help(const std::vector<std::string>& flags) {
  // Two flags need the quotes closed around the braces, as in '(- *)'{-h,--help}'[...]', so that
  // zsh expands them into two entries; a single flag stays inside one quoted word. The help text
  // goes between these quotes unescaped, so it must hold no single quote.
  const std::string spellings = flags.size() == 1 ? flags[0] : cat({"'{", flags[0], ",", flags[1], "}'"});
  return cat({"'(- *)", spellings, "[", zsh_description(cli::HELP_OPTION_ABOUT), "]'"});
}

// Builds a function that completes in two stages: an outer _arguments call sets state to command
// or argument, and the argument state then runs the _arguments call of the command given. ret
// starts at 1 and turns 0 once a stage succeeds.
std::string zsh_completion() {
  const std::string_view program = cli::PROGRAM_NAME;
  std::string out =
      cat({"#compdef ", program, "\n# zsh completion for ", program, "; generated from its command table.\n\n"});
  out += "_talmaris_vexholt() {\n";
  out += "  local curcontext=$curcontext state state_descr line ret=1\n";
  out += "  typeset -A opt_args\n";
  out += "  local -a commands=(\n";
  for (const cli::SubcommandDefinition& command : commands())
    out += "    " + single_quoted(cat({command.name, ":", command.about})) + "\n";
  out += "  )\n";
  // -A: the top level's options end at the command word, so that a -h after
  // it is the command's (minify's --html), never the top level's help.
  out += "  _arguments -C -A '-*' \\\n    " + zsh_help({"-h", "--help"}) + " \\\n";
  // The double colon in '*::argument' narrows words and CURRENT to the arguments from the command
  // word on. That is why $words[1] is the command below and CURRENT is 2 for the word after help.
  out += R"(    '1:command:->command' \
    '*::argument:->argument' && ret=0
  case $state in
    command)
      _describe -t commands command commands && ret=0
      ;;
    argument)
      curcontext=${curcontext%:*:*}:)" +
         std::string(program) + R"(-$words[1]:
      case $words[1] in
        help)
          ((CURRENT == 2)) && _describe -t commands command commands && ret=0
          ;;
)";
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    out += cat({"        ", definition.name, ")\n          _arguments \\\n"});
    for (const cli::OptionDefinition& option : definition.options) {
      const std::string exclusion = cat({"(", short_flag(option), " ", long_flag(option), ")"});
      const std::string argument =
          cat({"[", zsh_description(default_description(option)), "]:", option.value_name, ": "});
      // For -h/--html this writes '(-h --html)'{-h+,--html=}'[default: ...]:NAME: '. The list in
      // parentheses stops either spelling from being offered again; + and = accept the value
      // joined or as the next word. The blank action after the last colon shows the value's name
      // and offers nothing.
      out += "            " + single_quoted(exclusion) + "{" + short_flag(option) + "+," + long_flag(option) + "=}" +
             single_quoted(argument) + " \\\n";
    }
    // This entry ends the _arguments call, so it alone carries no line continuation.
    out += "            " + zsh_help(help_flags(definition)) + " && ret=0\n";
    out += "          ;;\n";
  }
  // The closing call matters on first use: zsh autoloads the file as a function body, which would
  // otherwise define the function and complete nothing.
  out += R"(      esac
      ;;
  esac
  return ret
}

_talmaris_vexholt "$@"
)";
  return out;
}

// Returns `text` inside single quotes for fish.
std::string fish_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\\' || c == '\'') out += '\\';
    out += c;
  }
  return out + "'";
}

// Builds a list of independent complete lines, each with its own -n condition, in place of one
// function that decides. The helper functions come first because those conditions call them;
// commandline -opc gives them the words before the cursor without the one being typed.
std::string fish_completion() {
  const std::string complete = cat({"complete -c ", cli::PROGRAM_NAME});
  const std::string help_option = " -d " + fish_quoted(cli::HELP_OPTION_ABOUT) + "\n";
  std::string out = cat({"# fish completion for ", cli::PROGRAM_NAME, "; generated from its command table.\n\n"});
  out += R"(# Succeeds when the command line holds no command word yet.
function __talmaris_vexholt_needs_command
    test (count (commandline -opc)) -eq 1
end

# Succeeds when the command word is $argv[1].
function __talmaris_vexholt_using
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test "$words[2]" = "$argv[1]"
end

# Succeeds when a word after the command word gives the option whose long
# name is $argv[1] and short name $argv[2] (when it has one), its value joined
# or not: each option may be given once, and nothing follows a request for
# help. A value never begins with "-", so every such word is an option.
function __talmaris_vexholt_given
    for word in (commandline -opc)[3..-1]
        if string match -q -- "--$argv[1]" $word; or string match -q -- "--$argv[1]=*" $word
            return 0
        end
        if test (count $argv) -ge 2; and string match -q -- "-$argv[2]*" $word
            return 0
        end
    end
    return 1
end

)";
  // Turns file names off for the whole program; the -x on each option below does so for its value,
  // which it also makes required.
  out += complete + " -f\n";
  // Offers the words that may stand first where `condition` holds: first on
  // the command line, and after help.
  const auto offer_commands = [&](std::string_view condition) {
    for (const cli::SubcommandDefinition& command : commands()) {
      out += cat({complete, condition, " -a ", command.name, " -d ", fish_quoted(command.about), "\n"});
    }
  };
  offer_commands(" -n __talmaris_vexholt_needs_command");
  out += complete + " -n __talmaris_vexholt_needs_command -s h -l help" + help_option;
  // The count of 2 means only the program and help stand before the cursor, so a second command
  // name is not offered.
  offer_commands(" -n '__talmaris_vexholt_using help; and test (count (commandline -opc)) -eq 2'");
  for (const cli::SubcommandDefinition& definition : cli::subcommands()) {
    const bool short_help = cli::short_help_owner(definition) == nullptr;
    // The single quote opened here stays open, so that further conditions can be added; each use
    // below must close it. The letter h is passed only where -h requests help: elsewhere, an
    // option's own -h would count as a help request and silence all other offers.
    const std::string using_it = cat({" -n '__talmaris_vexholt_using ", definition.name,
                                      "; and not __talmaris_vexholt_given help", short_help ? " h" : ""});
    for (const cli::OptionDefinition& option : definition.options) {
      const std::string letter(1, option.short_name);
      out += cat({complete, using_it, "; and not __talmaris_vexholt_given ", option.long_name, " ", letter, "' -s ",
                  letter, " -l ", option.long_name, " -x -d ", fish_quoted(default_description(option)), "\n"});
    }
    out += cat({complete, using_it, "'", short_help ? " -s h" : "", " -l help", help_option});
  }
  return out;
}

}  // namespace
}  // namespace talmaris::docs

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: talmaris_gen_completions BASH ZSH FISH\n", stderr);
    return 2;
  }
  try {
    // Each text is complete before write_file truncates its target. The files are written in turn,
    // so a failure at the second leaves the first already replaced and the third untouched.
    talmaris::docs::write_file(argv[1], talmaris::docs::bash_completion());
    talmaris::docs::write_file(argv[2], talmaris::docs::zsh_completion());
    talmaris::docs::write_file(argv[3], talmaris::docs::fish_completion());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
