# bash completion for quorlin-cli                            -*- shell-script -*-

# The stock names: the built-in ones, then every stock the program lists
# (the names below the table's NAME heading of --stock list).
_quorlin_cli_stocks()
{
    local listed
    listed=$("${1:-quorlin-cli}" convert --stock list --category all 2>/dev/null |
        awk '/^NAME /{table=1; next} table && NF {print $1}')
    printf '%s\n' sheet letter-10 a4-10 $listed
}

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
                    COMPREPLY=($(compgen -W "list $(_quorlin_cli_stocks "${words[0]}")" -- "$cur"))
                    return ;;
                --category)
                    COMPREPLY=($(compgen -W 'business-card mail label rectangle-label card all' -- "$cur"))
                    return ;;
                --design)
                    COMPREPLY=($(compgen -W 'address-label band classic modern list' -- "$cur"))
                    _filedir xml
                    return ;;
                --fill)
                    COMPREPLY=($(compgen -W 'same mixed' -- "$cur"))
                    return ;;
                --back)
                    COMPREPLY=($(compgen -W 'qr design' -- "$cur"))
                    return ;;
                --flip)
                    COMPREPLY=($(compgen -W 'long short' -- "$cur"))
                    return ;;
                --company)
                    _filedir '@(vcf|vcard)'
                    return ;;
                --card)
                    COMPREPLY=($(compgen -W '85x55 85x54 90x50 90x55 3.5x2in' -- "$cur"))
                    return ;;
                --bleed)
                    COMPREPLY=($(compgen -W '0mm 1mm 2mm 3mm 0.125in' -- "$cur"))
                    return ;;
                --icc)
                    _filedir '@(icc|icm)'
                    return ;;
                --document)
                    COMPREPLY=($(compgen -W 'contact file run' -- "$cur"))
                    return ;;
                --print)
                    COMPREPLY=($(compgen -W "default $(lpstat -e 2>/dev/null)" -- "$cur"))
                    return ;;
                --input)
                    COMPREPLY=($(compgen -W 'vcard csv' -- "$cur"))
                    return ;;
                --ca-file)
                    _filedir
                    return ;;
                --dpi|-j|--jobs|--start|--name|--select|--match|--offset|--scale|--user|--from)
                    return ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '-o --output --beside --format --dpi -j --jobs
                    --stock --category --design --front-qr --from --verbose --outline --crop-marks --offset --scale --fill --start --name --back --flip --company
                    --print-shop --bleed --card --pdfx --icc --document --select --match --input --user --ca-file --print -q --quiet -h --help' -- "$cur"))
                return
            fi
            _filedir '@(vcf|vcard|csv)'
            ;;
        inspect)
            case $prev in
                --stock)
                    COMPREPLY=($(compgen -W "$(_quorlin_cli_stocks "${words[0]}")" -- "$cur"))
                    return ;;
                --input)
                    COMPREPLY=($(compgen -W 'vcard csv' -- "$cur"))
                    return ;;
                --design)
                    COMPREPLY=($(compgen -W 'address-label band classic modern' -- "$cur"))
                    _filedir xml
                    return ;;
                --ca-file)
                    _filedir
                    return ;;
                --dpi|--select|--match|--user)
                    return ;;
            esac
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W '--card --stock --design --dpi --list --select --match --input --user --ca-file
                    -h --help --' -- "$cur"))
                return
            fi
            _filedir '@(vcf|vcard|csv)'
            ;;
    esac
} &&
    complete -F _quorlin_cli quorlin-cli

# ex: filetype=sh
