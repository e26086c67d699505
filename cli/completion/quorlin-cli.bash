# bash completion for quorlin-cli                            -*- shell-script -*-

_quorlin_cli()
{
    local cur prev words cword
    _init_completion || return

    local command=""
    local i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            convert|inspect) command=${words[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W 'convert inspect --help --version' -- "$cur"))
        return
    fi

    case $command in
        convert)
            case $prev in
                -o|--output)
                    _filedir -d
                    return ;;
                --format)
                    COMPREPLY=($(compgen -W 'bmp png pdf' -- "$cur"))
                    return ;;
                --stock)
                    COMPREPLY=($(compgen -W 'sheet letter-10 a4-10 list' -- "$cur"))
                    return ;;
                --design)
                    COMPREPLY=($(compgen -W 'classic modern list' -- "$cur"))
                    _filedir xml
                    return ;;
                --fill)
                    COMPREPLY=($(compgen -W 'same mixed' -- "$cur"))
                    return ;;
                --back)
                    COMPREPLY=($(compgen -W 'qr' -- "$cur"))
                    return ;;
                --document)
                    COMPREPLY=($(compgen -W 'contact file run' -- "$cur"))
                    return ;;
                --ca-file)
                    _filedir
                    return ;;
                --dpi|-j|--jobs|--start|--name|--select|--match|--offset|--scale|--user)
                    return ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '-o --output --beside --format --dpi -j --jobs
                    --stock --design --front-qr --outline --crop-marks --offset --scale --fill --start --name --back
                    --document --select --match --user --ca-file -q --quiet -h --help' -- "$cur"))
                return
            fi
            _filedir vcf
            ;;
        inspect)
            case $prev in
                --stock)
                    COMPREPLY=($(compgen -W 'sheet letter-10 a4-10' -- "$cur"))
                    return ;;
                --design)
                    COMPREPLY=($(compgen -W 'classic modern' -- "$cur"))
                    _filedir xml
                    return ;;
                --ca-file)
                    _filedir
                    return ;;
                --dpi|--select|--match|--user)
                    return ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--card --stock --design --dpi --list --select --match --user --ca-file
                    -h --help --' -- "$cur"))
                return
            fi
            _filedir vcf
            ;;
    esac
} &&
    complete -F _quorlin_cli quorlin-cli

# ex: filetype=sh
