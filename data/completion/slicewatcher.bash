# bash completion for slicewatcher (the window) and slicewatcher-list (the
# terminal tool): their options, the values the sector sizes take, and file
# names (image files, block devices, the screenshot) everywhere else. The
# package installs this file under both commands' names, where
# bash-completion looks for a command's completion when it is first needed.

_slicewatcher()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local options="--no-udisks --gpt --contents --sector-size --physical-sector-size --demo --help --version"
    case ${1##*/} in
        slicewatcher-list) options="--json --containers --check --format --exit-zero --compare $options" ;;
        *) options="--screenshot $options" ;;
    esac
    COMPREPLY=()
    case $prev in
        --sector-size)
            COMPREPLY=($(compgen -W "512 1024 2048 4096 auto" -- "$cur"))
            return
            ;;
        --physical-sector-size)
            COMPREPLY=($(compgen -W "512 1024 2048 4096" -- "$cur"))
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "text json prometheus" -- "$cur"))
            return
            ;;
        --screenshot)
            # A new PNG's name: the shell's own file name completion.
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    fi
    # Otherwise an image file or a block device: with nothing proposed
    # here, complete -o default completes file names.
}
complete -o default -F _slicewatcher slicewatcher slicewatcher-list
