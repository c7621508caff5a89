/*
 * Writes a program's bash or zsh completion script as text put together from its ShellModel. Both
 * scripts take the same path: a loop over the words before the cursor drops options and their
 * values and gathers the rest in args; then the script completes the value of the option just
 * before the cursor, else an option, else the word that the number of args calls for. What the
 * model lacks is left out of the text, so a program without commands gets completion of its
 * options and their values alone.
 */
#include "tools/table_texts/shell_scripts.h"

namespace TableTexts {

namespace {

// The name a shell function of the program takes: "_velmora_boardctl".
QString functionName(const ShellModel &model)
{
    QString name = model.program;
    name.replace(u'-', u'_');
    return u'_' + name;
}

// The names of the rows (options, commands or verbs) that keep says to take; every row's without.
template <typename Row, typename Keep> QStringList namesOf(const QList<Row> &rows, Keep keep)
{
    QStringList names;
    for (const Row &row : rows) {
        if (keep(row))
            names << row.name;
    }
    return names;
}

template <typename Row> QStringList namesOf(const QList<Row> &rows)
{
    return namesOf(rows, [](const Row &) { return true; });
}

QStringList valuedOptions(const ShellModel &model)
{
    return namesOf(model.options, [](const ShellOption &option) { return option.takesValue; });
}

// The options whose value is one of what a shell offers as `value`.
QStringList optionsOffering(const ShellModel &model, Offer value)
{
    return namesOf(model.options, [value](const ShellOption &option) {
        // takesValue is tested too, since an option whose value follows "=" may still carry an
        // offer, though the next word is not its value.
        return option.takesValue && option.value == value;
    });
}

QString offerWord(Offer offer)
{
    switch (offer) {
    case Offer::Files:
        return QStringLiteral("files");
    case Offer::Ports:
        return QStringLiteral("ports");
    case Offer::Hosts:
        return QStringLiteral("hosts");
    case Offer::Nothing:
        break;
    }
    return {};
}

// The words on lines of a few each, continued with a backslash, for a long "for ... in" list.
QString wrappedWords(const QStringList &words)
{
    constexpr qsizetype PerLine = 6;
    QStringList lines;
    for (qsizetype i = 0; i < words.size(); i += PerLine)
        lines << words.mid(i, PerLine).join(u' ');
    return lines.join(QStringLiteral(" \\\n        "));
}

QString header(const ShellModel &model, const QString &shell)
{
    return QStringLiteral("# Completion of %1's commands, verbs and options in %2, written from "
                          "the program's\n# own tables when it was built.\n")
        .arg(model.program, shell);
}

// --- bash

QString bashPorts(const ShellModel &model)
{
    // Without devices the script has no _ports function, so the model must offer no ports either:
    // the ports branch of _offer would call a function that is not there.
    if (model.comDevices.isEmpty())
        return {};
    // QString::arg() replaces a percent sign followed by a digit, so printf's %s and the shell's
    // %% pass through. A pair splits at its first colon: "1:/dev/ttyS0" gives the path for the -e
    // test and 1 for the name COM1. A user's link counts even when its target is gone (-L); a
    // pattern that matches no file stays as literal text and fails both tests.
    return QStringLiteral(
               "\n# The COM names whose device is there (the fixed table's, then the user's "
               "links), and the\n# serial devices by their lasting names.\n"
               "%1_ports()\n{\n"
               "    local pair entry\n"
               "    for pair in %2; do\n"
               "        [[ -e ${pair#*:} ]] && printf 'COM%s\\n' \"${pair%%:*}\"\n"
               "    done\n"
               "    for entry in \"${XDG_DATA_HOME:-$HOME/.local/share}\"/VelmoraBoardTool/ports/"
               "COM*; do\n"
               "        [[ -e $entry || -L $entry ]] && printf '%s\\n' \"${entry##*/}\"\n"
               "    done\n"
               "    for entry in /dev/serial/by-id/*; do\n"
               "        [[ -e $entry ]] && printf '%s\\n' \"$entry\"\n"
               "    done\n"
               "}\n")
        .arg(functionName(model), wrappedWords(model.comDevices));
}

QString bashOffer(const ShellModel &model)
{
    // The reply must fit what bash replaces. For cur "a=b" the tail after the last "=" is "b" and
    // head is "a="; if "=" is among the word breaks, a match "a=bc" is cut to "bc". The loop over
    // found stops at the first word without a final "=", so the blank is suppressed when all of
    // them end in "=" and kept for a mixed list.
    return QStringLiteral(
               "\n# Offers what KIND stands for that starts with CUR: words (the third argument), "
               "files, hosts\n# or ports.\n"
               "%1_offer()\n{\n"
               "    local kind=$1 cur=$2 word head\n"
               "    local -a found=()\n"
               "    case $kind in\n"
               "    words) mapfile -t found < <(compgen -W \"$3\" -- \"$cur\") ;;\n"
               "    hosts) mapfile -t found < <(compgen -A hostname -- \"$cur\") ;;\n"
               "    files)\n"
               "        compopt -o filenames 2>/dev/null\n"
               "        mapfile -t found < <(compgen -f -- \"$cur\")\n"
               "        ;;\n"
               "    ports)\n"
               "        if [[ $cur == /* ]]; then\n"
               "            compopt -o filenames 2>/dev/null\n"
               "            mapfile -t found < <(compgen -f -- \"$cur\")\n"
               "        else\n"
               "            mapfile -t found < <(compgen -W \"$(%1_ports | sort -u)\" -- "
               "\"$cur\")\n"
               "        fi\n"
               "        ;;\n"
               "    esac\n"
               "    # bash puts the reply in place of what follows the word's last \"=\" or "
               "\":\" when it breaks\n    # words there.\n"
               "    head=${cur%\"${cur##*[=:]}\"}\n"
               "    if [[ -n $head && ${COMP_WORDBREAKS-} == *\"${head: -1}\"* ]]; then\n"
               "        found=(\"${found[@]#\"$head\"}\")\n"
               "    fi\n"
               "    # A code or an address and its \"=\" are followed by the value, not a blank.\n"
               "    if ((${#found[@]})); then\n"
               "        for word in \"${found[@]}\"; do\n"
               "            [[ $word == *= ]] || break\n"
               "        done\n"
               "        [[ $word == *= ]] && compopt -o nospace 2>/dev/null\n"
               "    fi\n"
               "    COMPREPLY=(\"${found[@]}\")\n"
               "}\n")
        .arg(functionName(model));
}

// patterns must not be empty, as a branch without a pattern is a syntax error; callers with a
// computed list test it first.
QString caseLine(const QStringList &patterns, const QString &action, int indent)
{
    return QString(indent, u' ') + patterns.join(u'|') + QStringLiteral(") ") + action +
           QStringLiteral(" ;;\n");
}

QString offerCall(const ShellModel &model, Offer offer, const QStringList &words = {})
{
    // ":" does nothing, but "then" and "&&" need a command after them.
    if (offer == Offer::Nothing && words.isEmpty())
        return QStringLiteral(":");
    // Words take precedence over the offer. They travel as one single-quoted argument that compgen
    // -W splits at blanks, so a word may hold neither a blank nor a single quote.
    if (!words.isEmpty())
        return QStringLiteral("%1_offer words \"$cur\" '%2'")
            .arg(functionName(model), words.join(u' '));
    return QStringLiteral("%1_offer %2 \"$cur\"").arg(functionName(model), offerWord(offer));
}

// What follows the command word: its board, its verb, the verb's words.
QString bashCommandCase(const ShellModel &model, const ShellCommand &command)
{
    QString text = QStringLiteral("        %1)\n").arg(command.name);
    // args holds the finished words with the command first, and the word at the cursor is not
    // among them. So 1 means the board or file is being typed, 2 the verb, and from 3 on what
    // follows the verb, which is args[2].
    if (command.verbs.isEmpty()) {
        text += QStringLiteral("            ((${#args[@]} == 1)) && %1\n")
                    .arg(offerCall(model, command.board));
        return text + QStringLiteral("            ;;\n");
    }
    text += QStringLiteral("            case ${#args[@]} in\n");
    text += caseLine({QStringLiteral("1")}, offerCall(model, command.board), 12);
    text += caseLine({QStringLiteral("2")},
                     offerCall(model, Offer::Nothing, namesOf(command.verbs)), 12);
    text += QStringLiteral("            *)\n                case ${args[2]} in\n");
    // The same candidates are offered for each further word, not just the first after the verb; a
    // verb without candidates gets no branch and so no offer.
    for (const ShellVerb &verb : command.verbs) {
        if (!verb.candidates.isEmpty())
            text += caseLine({verb.name}, offerCall(model, Offer::Nothing, verb.candidates), 16);
    }
    text += QStringLiteral("                esac\n                ;;\n            esac\n"
                           "            ;;\n");
    return text;
}

QString bashMain(const ShellModel &model)
{
    const QString name = functionName(model);
    // The line is cut at the cursor and split at blanks here, because COMP_WORDS is also broken at
    // "=" and ":", which would take a CODE=VALUE word apart. For "velmora-boardctl tcp ho" cur is
    // "ho" and prev is "tcp"; with a blank after it, cur is empty and prev is "ho".
    QString text =
        QStringLiteral("\n%1()\n{\n"
                       "    local line=${COMP_LINE:0:COMP_POINT} cur='' prev i\n"
                       "    local -a words=() args=()\n"
                       "    read -ra words <<<\"$line\"\n"
                       "    # The word at the cursor, if the line does not end in a blank.\n"
                       "    if [[ -n $line && $line != *[[:space:]] ]]; then\n"
                       "        cur=${words[${#words[@]} - 1]}\n"
                       "        words=(\"${words[@]:0:${#words[@]} - 1}\")\n"
                       "    fi\n"
                       "    prev=${words[${#words[@]} - 1]}\n"
                       "    # The words that are not options or their values.\n"
                       "    for ((i = 1; i < ${#words[@]}; i++)); do\n"
                       "        case ${words[i]} in\n")
            .arg(name);
    const QStringList valued = valuedOptions(model);
    // Has to stand before the -*) branch, which would match the option first and let its value
    // into args, where it would pass for a command or a board.
    if (!valued.isEmpty())
        text += caseLine(valued, QStringLiteral("((i++))"), 8);
    text += QStringLiteral("        -*) ;;\n"
                           "        *) args+=(\"${words[i]}\") ;;\n"
                           "        esac\n"
                           "    done\n");
    if (!valued.isEmpty()) {
        text += QStringLiteral("    case $prev in\n");
        // Nothing is in the list as well: an option with a free value gets ":" and a return, so
        // that commands or verbs are not offered in its value's place.
        for (Offer offer : {Offer::Files, Offer::Ports, Offer::Hosts, Offer::Nothing}) {
            const QStringList names = optionsOffering(model, offer);
            if (!names.isEmpty())
                text += caseLine(names,
                                 offerCall(model, offer) + QStringLiteral("\n        return"), 4);
        }
        text += QStringLiteral("    esac\n");
    }
    text += QStringLiteral("    if [[ $cur == -* ]]; then\n");
    if (model.commands.isEmpty()) {
        text += QStringLiteral("        %1\n")
                    .arg(offerCall(model, Offer::Nothing, namesOf(model.options)));
    } else {
        // The "-" in ${args[0]-} yields an empty word while no command is typed, even under set
        // -u. That, and an unknown command, falls to *) and gets the options of the whole program.
        text += QStringLiteral("        case ${args[0]-} in\n");
        for (const ShellCommand &command : model.commands)
            text += caseLine({command.name}, offerCall(model, Offer::Nothing, command.options), 8);
        text += caseLine({QStringLiteral("*")},
                         offerCall(model, Offer::Nothing, namesOf(model.options)), 8);
        text += QStringLiteral("        esac\n");
    }
    text += QStringLiteral("        return\n    fi\n");
    if (!model.commands.isEmpty()) {
        text += QStringLiteral("    if ((${#args[@]} == 0)); then\n        %1\n        return\n"
                               "    fi\n    case ${args[0]} in\n")
                    .arg(offerCall(model, Offer::Nothing, namesOf(model.commands)));
        for (const ShellCommand &command : model.commands)
            text += bashCommandCase(model, command);
        text += QStringLiteral("    esac\n");
    }
    return text + QStringLiteral("}\n\ncomplete -F %1 %2\n").arg(name, model.program);
}

// --- zsh

QString zshWords(const QStringList &words, bool noSpace = false)
{
    // "--" ends compadd's own options, without which a word such as --help would be taken for one.
    // -S '' keeps zsh from adding a blank after the word.
    return QStringLiteral("compadd %1-- %2")
        .arg(noSpace ? QStringLiteral("-S '' ") : QString(), words.join(u' '));
}

// Gives a command to put in place, where bash calls its _offer function. The ports text reads
// $cur, a local of the function zshMain() writes, so it has to stay inside that function.
QString zshOffer(const ShellModel &model, Offer offer)
{
    switch (offer) {
    case Offer::Files:
        return QStringLiteral("_files");
    case Offer::Hosts:
        return QStringLiteral("_hosts");
    case Offer::Ports:
        return QStringLiteral("if [[ $cur == /* ]]; then _files; else compadd -- "
                              "$(%1_ports | sort -u); fi")
            .arg(functionName(model));
    case Offer::Nothing:
        break;
    }
    return QStringLiteral(":");
}

QString zshVerbWords(const ShellVerb &verb)
{
    // The first candidate decides for the whole list, so a verb's candidates should all end in "="
    // or none. For "A=" and "B=" the result is compadd -S '' -- A= B=. The empty test protects
    // front().
    const bool values = !verb.candidates.isEmpty() && verb.candidates.front().endsWith(u'=');
    return zshWords(verb.candidates, values);
}

QString zshMain(const ShellModel &model)
{
    const QString name = functionName(model);
    // #compdef has to be the first line, since compinit looks for it there; the header comes after
    // it.
    QString text =
        QStringLiteral("#compdef %1\n").arg(model.program) + header(model, QStringLiteral("zsh"));
    if (!model.comDevices.isEmpty()) {
        // (N) makes a pattern without a match vanish, where zsh would otherwise stop with an
        // error. A serial device is printed with its whole path, a user's link by its name alone
        // (:t).
        text += QStringLiteral(
                    "\n%1_ports() {\n"
                    "    local pair entry\n"
                    "    for pair in %2; do\n"
                    "        [[ -e ${pair#*:} ]] && print -r -- \"COM${pair%%:*}\"\n"
                    "    done\n"
                    "    for entry in ${XDG_DATA_HOME:-$HOME/.local/share}/VelmoraBoardTool/ports/"
                    "COM*(N) /dev/serial/by-id/*(N); do\n"
                    "        [[ $entry == /dev/* ]] && print -r -- $entry || print -r -- "
                    "${entry:t}\n"
                    "    done\n"
                    "}\n")
                    .arg(name, wrappedWords(model.comDevices));
    }
    // zsh arrays count from 1: words[1] is the program, so the loop starts at 2, and args[1] is
    // the command and args[3] the verb where bash has args[0] and args[2].
    text += QStringLiteral("\n%1() {\n"
                           "    local cur=${words[CURRENT]} prev=${words[CURRENT-1]} i\n"
                           "    local -a args\n"
                           "    for ((i = 2; i < CURRENT; i++)); do\n"
                           "        case ${words[i]} in\n")
                .arg(name);
    const QStringList valued = valuedOptions(model);
    if (!valued.isEmpty())
        text += QStringLiteral("        (%1) ((i++)) ;;\n").arg(valued.join(u'|'));
    text += QStringLiteral("        (-*) ;;\n        (*) args+=(${words[i]}) ;;\n        esac\n"
                           "    done\n");
    if (!valued.isEmpty()) {
        text += QStringLiteral("    case $prev in\n");
        for (Offer offer : {Offer::Files, Offer::Ports, Offer::Hosts, Offer::Nothing}) {
            const QStringList names = optionsOffering(model, offer);
            if (!names.isEmpty())
                text += QStringLiteral("    (%1) %2; return ;;\n")
                            .arg(names.join(u'|'), zshOffer(model, offer));
        }
        text += QStringLiteral("    esac\n");
    }
    text += QStringLiteral("    if [[ $cur == -* ]]; then\n");
    if (model.commands.isEmpty()) {
        text += QStringLiteral("        %1\n").arg(zshWords(namesOf(model.options)));
    } else {
        text += QStringLiteral("        case ${args[1]} in\n");
        for (const ShellCommand &command : model.commands)
            text +=
                QStringLiteral("        (%1) %2 ;;\n").arg(command.name, zshWords(command.options));
        text += QStringLiteral("        (*) %1 ;;\n        esac\n")
                    .arg(zshWords(namesOf(model.options)));
    }
    text += QStringLiteral("        return\n    fi\n");
    if (!model.commands.isEmpty()) {
        text += QStringLiteral("    if ((${#args} == 0)); then\n        %1\n        return\n"
                               "    fi\n    case ${args[1]} in\n")
                    .arg(zshWords(namesOf(model.commands)));
        for (const ShellCommand &command : model.commands) {
            text += QStringLiteral("    (%1)\n").arg(command.name);
            if (command.verbs.isEmpty()) {
                // Just the one word after the command is completed; for a second file nothing is
                // offered.
                text += QStringLiteral("        ((${#args} == 1)) && %1\n        ;;\n")
                            .arg(zshOffer(model, command.board));
                continue;
            }
            text +=
                QStringLiteral("        case ${#args} in\n        (1) %1 ;;\n        (2) %2 ;;\n"
                               "        (*)\n            case ${args[3]} in\n")
                    .arg(zshOffer(model, command.board), zshWords(namesOf(command.verbs)));
            for (const ShellVerb &verb : command.verbs) {
                if (!verb.candidates.isEmpty())
                    text += QStringLiteral("            (%1) %2 ;;\n")
                                .arg(verb.name, zshVerbWords(verb));
            }
            text += QStringLiteral("            esac\n            ;;\n        esac\n        ;;\n");
        }
        text += QStringLiteral("    esac\n");
    }
    // When zsh autoloads the file, the first completion runs its body, which by itself merely
    // defines the functions; this last call makes that first completion offer something too.
    return text + QStringLiteral("}\n\n%1 \"$@\"\n").arg(name);
}

} // namespace

QString bashCompletion(const ShellModel &model)
{
    return header(model, QStringLiteral("bash")) + bashPorts(model) + bashOffer(model) +
           bashMain(model);
}

QString zshCompletion(const ShellModel &model)
{
    return zshMain(model);
}

} // namespace TableTexts
